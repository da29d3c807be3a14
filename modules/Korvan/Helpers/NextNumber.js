.pragma library

// The smallest whole number from 0 upward that is not in the sorted list.
// Duplicates are skipped, so a repeated number never counts as a gap.
function nextNumber(numbers) {
    let candidate = 0
    for (let i = 0; i < numbers.length; ++i) {
        if (numbers[i] > candidate)
            return candidate
        if (numbers[i] === candidate)
            ++candidate
    }
    return candidate
}

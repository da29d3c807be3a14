.pragma library

// Piecewise linear mapping through points; sorts the points by keyX in place.
function interpolateValue(points, keyX, keyY, x) {
    if (points.length === 0)
        return undefined
    points.sort((a, b) => a[keyX] - b[keyX])
    const first = points[0]
    const last = points[points.length - 1]
    if (x <= first[keyX])
        return first[keyY]
    if (x >= last[keyX])
        return last[keyY]
    for (let i = 1; i < points.length; ++i) {
        const hi = points[i]
        if (x <= hi[keyX]) {
            const lo = points[i - 1]
            const span = hi[keyX] - lo[keyX]
            return lo[keyY] + (hi[keyY] - lo[keyY]) * (x - lo[keyX]) / span
        }
    }
    return last[keyY]
}

.pragma library

// Every visual descendant of item with the given objectName, in tree order.
function all(item, objectName) {
    var found = []
    var children = item.children || []
    for (var i = 0; i < children.length; ++i) {
        if (children[i].objectName === objectName)
            found.push(children[i])
        found = found.concat(all(children[i], objectName))
    }
    return found
}

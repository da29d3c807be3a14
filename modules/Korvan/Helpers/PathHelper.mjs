// Configuration paths: fields joined by "." with element indexes, "a.b[2].c".

export function leafFieldName(path) {
    const dot = path.lastIndexOf(".")
    return dot < 0 ? path : path.substring(dot + 1)
}

export function stemPath(path) {
    const dot = path.lastIndexOf(".")
    return dot < 0 ? "" : path.substring(0, dot)
}

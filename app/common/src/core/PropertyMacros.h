#pragma once

// The property convention of the project: every property has a notify signal
// named after it plus "Changed" that carries the new value; a writable one has
// a public slot set_<name> that returns whether the value changed and emits
// only then. moc expands these macros, so a class declares
//
//   KV_PROPERTY(QString, host, {})
//   KV_READONLY_PROPERTY(bool, connected, false)
//
// inside its body. Read-only properties change through the private
// set_<name> helper, which is not a slot.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace kv {

// Equality used by the setters: exact for doubles (NaN never equals, so it
// always counts as a change), value equality for everything else, address
// equality for pointers.
template <typename T>
[[nodiscard]] inline bool propertyEquals(const T& a, const T& b)
{
    return a == b;
}

// Assigns and reports whether the value changed.
template <typename T>
[[nodiscard]] inline bool assignIfChanged(T& member, const T& value)
{
    if (propertyEquals(member, value))
        return false;
    member = value;
    return true;
}

} // namespace kv

#define KV_PROPERTY(Type, name, init)                                     \
    Q_PROPERTY(Type name READ name WRITE set_##name NOTIFY name##Changed) \
public:                                                                   \
    [[nodiscard]] Type name() const                                       \
    {                                                                     \
        return m_##name;                                                  \
    }                                                                     \
    Q_SIGNAL void name##Changed(Type name);                               \
    Q_SLOT bool set_##name(Type name)                                     \
    {                                                                     \
        if (!kv::assignIfChanged(m_##name, name))                         \
            return false;                                                 \
        emit name##Changed(m_##name);                                     \
        return true;                                                      \
    }                                                                     \
                                                                          \
private:                                                                  \
    Type m_##name = init;

#define KV_READONLY_PROPERTY(Type, name, init)           \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed) \
public:                                                  \
    [[nodiscard]] Type name() const                      \
    {                                                    \
        return m_##name;                                 \
    }                                                    \
    Q_SIGNAL void name##Changed(Type name);              \
                                                         \
private:                                                 \
    bool set_##name(Type name)                           \
    {                                                    \
        if (!kv::assignIfChanged(m_##name, name))        \
            return false;                                \
        emit name##Changed(m_##name);                    \
        return true;                                     \
    }                                                    \
    Type m_##name = init;

// Value types (Q_GADGET): read-write, no notify signal, setters assign without
// comparing and return nothing; QML may call them.
#define KV_GADGET_PROPERTY(Type, name, init)         \
    Q_PROPERTY(Type name READ name WRITE set_##name) \
public:                                              \
    [[nodiscard]] Type name() const                  \
    {                                                \
        return m_##name;                             \
    }                                                \
    Q_INVOKABLE void set_##name(Type name)           \
    {                                                \
        m_##name = name;                             \
    }                                                \
                                                     \
private:                                             \
    Type m_##name = init;

// Objects with designed properties: each class keeps a table of the
// properties that layout streams may set (name, declared type, setter),
// chained to its base class's table. Names match without letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/PropertyStream.h"
#include "platform/data/String.h"

namespace platform {

class Object;

class PropertyTable {
public:
    using Setter = std::function<void(Object&, const PropertyEntry::Value&)>;
    struct Property {
        std::string name;
        PropertyType type;
        Setter set;
    };

    PropertyTable(const PropertyTable* base, std::initializer_list<Property> properties);

    // This class's property of that name, else the nearest base class's; none if no class declares it.
    const Property* Find(std::string_view name) const;
    const PropertyTable* Base() const { return base_; }

private:
    const PropertyTable* base_;
    std::vector<Property> properties_;
};

// Typed property declarations for class T (T derives from Object):
//   using P = platform::Props<ContainerFooter>;
//   P::String("StatusText", [](ContainerFooter& o, const platform::String& v) { o.StatusText(v); })
template <class T>
struct Props {
    static PropertyTable::Property Boolean(std::string name, void (*set)(T&, bool)) {
        return {std::move(name), PropertyType::Boolean,
                [set](Object& o, const PropertyEntry::Value& v) { set(static_cast<T&>(o), std::get<bool>(v)); }};
    }
    static PropertyTable::Property Integer(std::string name, void (*set)(T&, std::int64_t)) {
        return {std::move(name), PropertyType::Integer, IntegerSetter(set)};
    }
    static PropertyTable::Property EnumInteger(std::string name, void (*set)(T&, std::int64_t)) {
        return {std::move(name), PropertyType::EnumInteger, IntegerSetter(set)};
    }
    static PropertyTable::Property EnumByte(std::string name, void (*set)(T&, std::int64_t)) {
        return {std::move(name), PropertyType::EnumByte, IntegerSetter(set)};
    }
    static PropertyTable::Property Single(std::string name, void (*set)(T&, double)) {
        return {std::move(name), PropertyType::Single, [set](Object& o, const PropertyEntry::Value& v) {
                    set(static_cast<T&>(o), static_cast<double>(std::get<float>(v)));
                }};
    }
    static PropertyTable::Property Double(std::string name, void (*set)(T&, double)) {
        return {std::move(name), PropertyType::Double,
                [set](Object& o, const PropertyEntry::Value& v) { set(static_cast<T&>(o), std::get<double>(v)); }};
    }
    static PropertyTable::Property Color(std::string name, void (*set)(T&, platform::Color)) {
        return {std::move(name), PropertyType::Color, [set](Object& o, const PropertyEntry::Value& v) {
                    set(static_cast<T&>(o), std::get<platform::Color>(v));
                }};
    }
    static PropertyTable::Property String(std::string name, void (*set)(T&, const platform::String&)) {
        return {std::move(name), PropertyType::String, [set](Object& o, const PropertyEntry::Value& v) {
                    set(static_cast<T&>(o), platform::String::FromUtf8(std::get<std::string_view>(v)));
                }};
    }

private:
    static PropertyTable::Setter IntegerSetter(void (*set)(T&, std::int64_t)) {
        return [set](Object& o, const PropertyEntry::Value& v) { set(static_cast<T&>(o), std::get<std::int64_t>(v)); };
    }
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The table of this class (empty for Object). Every class with properties
    // of its own defines ClassProperties() and overrides Properties().
    static const PropertyTable& ClassProperties();
    virtual const PropertyTable& Properties() const { return ClassProperties(); }
};

// Applies every entry of the stream to the target, in stored order, through
// the properties' setters. A fault in the stream (a name the target does not
// declare, an entry cut short, a Boolean byte other than 0 or 1) throws
// PropertyStreamException naming the stream and the byte offset; entries
// before it stay applied. Exceptions thrown by setters pass through.
void RuntimeMassPropertySetter(Object& target, std::string_view streamName, std::string_view bytes);

// Failures of look-ups by name and of kind checks.
class NilObjectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class TypeMismatchException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform

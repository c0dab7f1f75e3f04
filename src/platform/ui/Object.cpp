/*
 * Looks up and applies designed properties. A look-up walks the class's own table, then each base
 * table in turn, ending at Object's empty one. RuntimeMassPropertySetter uses that look-up for
 * both the reader's type checks and the setters.
 */
#include "platform/ui/Object.h"

#include "platform/data/AsciiCase.h"

namespace platform {

PropertyTable::PropertyTable(const PropertyTable* base, std::initializer_list<Property> properties)
    : base_(base), properties_(properties) {}

// The first match wins, so a derived class's property hides a base one of the same name, in any
// ASCII letter case.
const PropertyTable::Property* PropertyTable::Find(std::string_view name) const {
    for (const PropertyTable* table = this; table; table = table->base_)
        for (const Property& property : table->properties_)
            if (AsciiEqualsIgnoreCase(property.name, name))
                return &property;
    return nullptr;
}

Object::~Object() = default;

const PropertyTable& Object::ClassProperties() {
    static const PropertyTable table(nullptr, {});
    return table;
}

void RuntimeMassPropertySetter(Object& target, std::string_view streamName, std::string_view bytes) {
    const PropertyTable& table = target.Properties();
    auto lookup = [&](std::string_view name) -> std::optional<PropertyType> {
        if (const auto* property = table.Find(name))
            return property->type;
        return std::nullopt;
    };
    auto apply = [&](const PropertyEntry& entry) { table.Find(entry.name)->set(target, entry.value); };
    if (auto error = ReadPropertyStream(streamName, bytes, lookup, apply))
        throw PropertyStreamException(std::move(*error));
}

} // namespace platform

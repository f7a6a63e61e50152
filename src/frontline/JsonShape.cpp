/*
 * Holds parsed JSON values against what a caller expects and words the first mismatch as a located
 * message. The two checks report through error, which works out line and column from the source
 * text only once something has failed. That text is held by reference, so it must outlive this
 * object and be the text the values were parsed from, since their offsets index into it.
 */
#include "frontline/JsonShape.h"

#include <cmath>

using Json::Value;
using Kind = Value::Kind;

Failed<QString> JsonShape::error(Json::Position at, const QString& message) const {
    const Json::LineColumn where = Json::locate(m_text, at);
    return failed(QStringLiteral("%1:%2:%3: %4")
                      .arg(m_source)
                      .arg(where.line)
                      .arg(where.column)
                      .arg(message));
}

Result<void> JsonShape::keys(const Value& object, const Name& what,
                             std::initializer_list<const char*> required,
                             std::initializer_list<const char*> optional) const {
    if (object.kind != Kind::Object) {
        return error(object.at, QStringLiteral("%1 must be an object, not %2")
                                    .arg(what(), Value::kindName(object.kind)));
    }
    const auto among = [](const QString& key, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (key == QLatin1String(name)) {
                return true;
            }
        }
        return false;
    };
    // Unknown keys are looked for before missing ones, so a misspelt "pionts" is reported where it
    // stands and not as an object without "points".
    for (const Json::Member& m : object.members) {
        if (!among(m.key, required) && !among(m.key, optional)) {
            return error(m.at,
                         QStringLiteral("unknown key %1 in %2").arg(Json::quoted(m.key), what()));
        }
    }
    for (const char* key : required) {
        if (!object.member(QLatin1String(key))) {
            return error(object.at,
                         QStringLiteral("%1 has no \"%2\"").arg(what(), QLatin1String(key)));
        }
    }
    return {};
}

Result<int> JsonShape::wholeNumber(const Json::Member& m, const Name& what, int low,
                                   int high) const {
    const Value& v = m.value;
    // The kind comes first, since number stays 0 in a value of another kind. 3.0 and 3e0 pass as
    // 3, and 2.5 fails because its floor is 2. The range test also keeps the cast below within
    // what an int can hold.
    if (v.kind != Kind::Number || std::floor(v.number) != v.number || v.number < low ||
        v.number > high) {
        return error(v.at, QStringLiteral("%1 \"%2\" must be a whole number from %3 to %4")
                               .arg(what(), m.key)
                               .arg(low)
                               .arg(high));
    }
    return static_cast<int>(v.number);
}

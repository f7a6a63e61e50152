#pragma once

#include <functional>
#include <initializer_list>

#include <QByteArray>
#include <QString>

#include "frontline/JsonValue.h"
#include "frontline/Result.h"

// The checks that frntline's JSON inputs share, each error beginning "SOURCE:LINE:COLUMN: " where
// the offending key or value stands.
class JsonShape {
  public:
    // What a part of the input is called in a message ("line 3, point 7"), made only for a
    // message: a valid file of 580 points is read without formatting a single text.
    using Name = std::function<QString()>;

    JsonShape(const QByteArray& text, const QString& source) : m_text(text), m_source(source) {}

    Failed<QString> error(Json::Position at, const QString& message) const;

    // An object with all of `required`, perhaps some of `optional`, and no other key.
    Result<void> keys(const Json::Value& object, const Name& what,
                      std::initializer_list<const char*> required,
                      std::initializer_list<const char*> optional = {}) const;

    // The member's value as a whole number from low to high.
    Result<int> wholeNumber(const Json::Member& m, const Name& what, int low, int high) const;

  private:
    const QByteArray& m_text;
    QString m_source;
};

#pragma once

#include <QByteArray>
#include <QStringView>

// Writes JSON strings for the formats the application writes (the vault, the contact card).
namespace JsonWriter {

// Appends `text` as a JSON string: UTF-8 kept as it is, only the quote, the backslash and the
// control characters escaped, and a surrogate without its partner written as its \uXXXX
// escape, so that JsonReader gives back the same text unit for unit. No copy of the text is
// left behind: the vault writes its keys through here.
void AppendString(QByteArray& out, QStringView text);

} // namespace JsonWriter

#include "services/ContactsJsonWriter.h"

#include "core/JsonWriter.h"
#include "core/SecretBytes.h"

#include <algorithm>

namespace {

// The most one contact can take: a unit becomes at most six bytes (an escape), and the date,
// the member names and the punctuation stay under 96.
qsizetype MostBytes(const Contact& contact) {
    return 6 * (contact.Name.size() + contact.Key.size() +
                (contact.Note ? contact.Note->size() : 0)) +
           96;
}

// Keys are written here: the buffer moves to a larger one by hand, wiping the old one, rather
// than letting an append reallocate it and leave the old one behind.
void MakeRoom(QByteArray& out, qsizetype needed) {
    if (out.capacity() - out.size() >= needed)
        return;
    QByteArray larger;
    larger.reserve(std::max(out.capacity() * 2, out.size() + needed));
    larger.append(out.constData(), out.size());
    SecretBytes::WipeByteArray(out);
    out.swap(larger);
}

void AppendContact(QByteArray& out, const Contact& contact) {
    MakeRoom(out, MostBytes(contact));
    out += "{\"Name\":";
    JsonWriter::AppendString(out, contact.Name);
    out += ",\"Key\":";
    JsonWriter::AppendString(out, contact.Key);
    out += ",\"CreatedAt\":";
    JsonWriter::AppendString(out, contact.CreatedAt.ToIso8601());
    out += ",\"Note\":";
    if (contact.Note)
        JsonWriter::AppendString(out, *contact.Note);
    else
        out += "null";
    out += '}';
}

// The same buffer: while one of the two holds it, a change through the other gives that one
// a buffer of its own, so the text cannot differ.
bool SameText(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

ContactsJsonWriter::~ContactsJsonWriter() {
    Clear();
}

// Written directly rather than through a document tree: every save writes all contacts.
QByteArray ContactsJsonWriter::Write(const QList<std::shared_ptr<Contact>>& contacts) {
    QByteArray out;
    out.reserve(contacts.size() * 160 + 2);
    out += '[';
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendContact(out, *contacts[i]);
    }
    MakeRoom(out, 1);
    out += ']';
    return out;
}

void ContactsJsonWriter::WriteInto(const QList<std::shared_ptr<Contact>>& contacts,
                                   QByteArray& out) {
    out.resize(0);
    MakeRoom(out, contacts.size() * 160 + 2);
    out += '[';
    // The vault changes its array by replacing one contact, adding one at the end or removing
    // one, so the kept texts are walked alongside: `next` is the first one not yet taken or
    // dropped, and the taken ones move down to `at`. Any other change only costs new texts.
    std::size_t next = 0;
    std::size_t at = 0;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const Contact& contact = *contacts[i];
        if (next + 1 < _kept.size() && _kept[next].Owner != &contact &&
            _kept[next + 1].Owner == &contact)
            _kept[next++].Wipe(); // its contact was removed
        MakeRoom(out, 1);
        if (i > 0)
            out += ',';
        if (next < _kept.size() && _kept[next].Owner == &contact && _kept[next].Matches(contact)) {
            const QByteArray& text = _kept[next].Text;
            MakeRoom(out, text.size() + 1);
            out.append(text.constData(), text.size());
            if (at != next) {
                _kept[at] = std::move(_kept[next]);
                _kept[next].Owner = nullptr; // a moved-from text matches no contact
            }
            ++next;
            ++at;
            continue;
        }
        if (next < _kept.size())
            _kept[next++].Wipe(); // its contact was replaced or changed
        const qsizetype start = out.size();
        AppendContact(out, contact);
        Kept kept;
        kept.Owner = &contact;
        kept.Name = contact.Name;
        kept.Key = contact.Key;
        kept.Note = contact.Note;
        kept.Ticks = contact.CreatedAt.Ticks();
        kept.Text = QByteArray(out.constData() + start, out.size() - start);
        if (at < _kept.size())
            _kept[at] = std::move(kept);
        else
            _kept.push_back(std::move(kept));
        ++at;
    }
    for (std::size_t i = next; i < _kept.size(); ++i)
        _kept[i].Wipe();
    _kept.resize(at);
    MakeRoom(out, 1);
    out += ']';
}

void ContactsJsonWriter::Clear() {
    for (Kept& kept : _kept)
        kept.Wipe();
    _kept.clear();
}

bool ContactsJsonWriter::Kept::Matches(const Contact& contact) const {
    return Ticks == contact.CreatedAt.Ticks() && SameText(Name, contact.Name) &&
           SameText(Key, contact.Key) && Note.has_value() == contact.Note.has_value() &&
           (!Note || SameText(*Note, *contact.Note));
}

void ContactsJsonWriter::Kept::Wipe() {
    // The contact, when it is the last holder of its texts, wipes them itself.
    SecretBytes::WipeText(Key);
    if (Note)
        SecretBytes::WipeText(*Note);
    SecretBytes::WipeByteArray(Text);
    Owner = nullptr;
    Name = QString();
    Key = QString();
    Note.reset();
    Text = QByteArray();
}

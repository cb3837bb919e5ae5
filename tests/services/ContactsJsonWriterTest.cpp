/*
 * Checks that repeated WriteInto calls on one ContactsJsonWriter yield, byte for byte, what the
 * static Write yields for the same list. A fixed five-record list is written once, then changed in
 * one of many ways, then written again. The changes edit fields in place or by assignment, and
 * replace, remove, add, reorder or repeat records. A third call checks the state left by the
 * second. Another test chains every change on one writer before Clear, and a last one pins the
 * exact output text.
 */
#include "services/ContactsJsonWriter.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A writer that keeps each contact's text must write what a fresh one writes, whatever
// changed in the array or in its records since its last call.
namespace {

using Contacts = QList<std::shared_ptr<Contact>>;

// Ticks become CreatedAt through UtcDateTime::FromTicks. The expected text below shows 0 ticks as
// 1970-01-01T00:00:00Z.
std::shared_ptr<Contact> MakeContact(const QString& name, const QString& key,
                                     std::optional<QString> note, qint64 ticks) {
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = key;
    contact->Note = std::move(note);
    contact->CreatedAt = UtcDateTime::FromTicks(ticks);
    return contact;
}

// The Change lambdas index up to c[4], so the list needs all five records.
Contacts SomeContacts() {
    return {MakeContact("Ann", "a2V5IG9mIEFubg==", std::nullopt, 17'000'000'000'000'001),
            MakeContact("Bob \"B\"", "a2V5IG9mIEJvYg==", QString("line\nnext"), 0),
            MakeContact("Zoë", "a2V5IG9mIFpvw6s=", QString("ü"), 17'000'000'000'000'000),
            MakeContact("Dan", "a2V5IG9mIERhbg==", QString("note"), -1),
            MakeContact("Eve", "a2V5IG9mIEV2ZQ==", std::nullopt, 12'345'678)};
}

// The contact's note, made when it has none.
QString& NoteOf(Contact& contact) {
    // Edits made through the returned reference change the same Contact the list still points to.
    // The list then holds an unchanged pointer with different text.
    if (!contact.Note)
        contact.Note = QString("made");
    return *contact.Note;
}

struct Change {
    const char* Name;
    std::function<void(Contacts&)> Apply;
};

const Change Changes[] = {
    {"nothing", [](Contacts&) {}},
    {"a key set anew", [](Contacts& c) { c[1]->Key = "b3RoZXIga2V5"; }},
    {"a key changed in place", [](Contacts& c) { c[1]->Key[0] = u'X'; }},
    {"a key appended to", [](Contacts& c) { c[1]->Key += u'x'; }},
    {"a name changed in place", [](Contacts& c) { c[2]->Name[0] = u'z'; }},
    {"a note added", [](Contacts& c) { c[0]->Note = QString("new"); }},
    {"a note removed", [](Contacts& c) { c[3]->Note.reset(); }},
    {"a note changed in place", [](Contacts& c) { NoteOf(*c[3])[0] = u'N'; }},
    {"a note emptied", [](Contacts& c) { NoteOf(*c[3]).clear(); }},
    {"a date changed", [](Contacts& c) { c[4]->CreatedAt = UtcDateTime::FromTicks(1); }},
    {"a record replaced by another",
     [](Contacts& c) { c[2] = MakeContact("Zoë", "bmV3", std::nullopt, 5); }},
    {"a record replaced by its copy", [](Contacts& c) { c[2] = std::make_shared<Contact>(*c[2]); }},
    {"a record replaced by a changed copy",
     [](Contacts& c) {
         // The copy has equal fields but is a new object. Setting Key on it makes it differ in
         // content as well.
         auto copy = std::make_shared<Contact>(*c[2]);
         copy->Key = "Y2hhbmdlZA==";
         c[2] = copy;
     }},
    {"the first removed", [](Contacts& c) { c.removeFirst(); }},
    {"a middle one removed", [](Contacts& c) { c.removeAt(2); }},
    {"the last removed", [](Contacts& c) { c.removeLast(); }},
    {"two in a row removed", [](Contacts& c) { c.remove(1, 2); }},
    {"one removed and the next changed",
     [](Contacts& c) {
         c.removeAt(1);
         c[1]->Key = "bmV4dA==";
     }},
    {"one added at the end",
     [](Contacts& c) { c.append(MakeContact("Fay", "a2V5IG9mIEZheQ==", std::nullopt, 3)); }},
    {"one added in the middle",
     [](Contacts& c) { c.insert(2, MakeContact("Fay", "a2V5IG9mIEZheQ==", std::nullopt, 3)); }},
    {"the order reversed", [](Contacts& c) { std::reverse(c.begin(), c.end()); }},
    {"one twice", [](Contacts& c) { c.append(c[0]); }},
    {"all removed", [](Contacts& c) { c.clear(); }},
};

TEST(ContactsJsonWriterTest, WritesWhatAFreshWriterWritesAfterEveryChange) {
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.Name);
        Contacts contacts = SomeContacts();
        ContactsJsonWriter writer;
        QByteArray out;
        writer.WriteInto(contacts, out);
        // If the first write already differs, the change below proves nothing, so this check stops
        // the case.
        ASSERT_EQ(out, ContactsJsonWriter::Write(contacts));
        change.Apply(contacts);
        writer.WriteInto(contacts, out);
        EXPECT_EQ(out, ContactsJsonWriter::Write(contacts));
        // And once more, from what the second call kept.
        writer.WriteInto(contacts, out);
        EXPECT_EQ(out, ContactsJsonWriter::Write(contacts));
    }
}

TEST(ContactsJsonWriterTest, ChangesOneAfterAnotherAndClear) {
    Contacts contacts = SomeContacts();
    ContactsJsonWriter writer;
    QByteArray out;
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.Name);
        // Changes index up to c[4] and remove up to two records, so the list is refilled with five
        // more once it drops below five.
        if (contacts.size() < 5)
            contacts.append(SomeContacts());
        change.Apply(contacts);
        writer.WriteInto(contacts, out);
        EXPECT_EQ(out, ContactsJsonWriter::Write(contacts));
    }
    // After Clear, the writer must still produce the full array for the unchanged list.
    writer.Clear();
    writer.WriteInto(contacts, out);
    EXPECT_EQ(out, ContactsJsonWriter::Write(contacts));
}

// The known answer for the array's form, with every kind of text the writer escapes.
TEST(ContactsJsonWriterTest, WritesTheVaultsForm) {
    const Contacts contacts = {
        MakeContact("A\"\\", "k", QString("n\t\x01"), 0),
        MakeContact("é", "k2", std::nullopt, 10'000'000'000'001),
    };
    // The second record's 10,000,000,000,001 ticks end in a single tick, shown as the fraction
    // .0000001. Zero ticks print no fraction, and an absent note is written as null.
    const QByteArray expected =
        R"([{"Name":"A\"\\","Key":"k","CreatedAt":"1970-01-01T00:00:00Z","Note":"n\t\u0001"},)"
        R"({"Name":"é","Key":"k2","CreatedAt":"1970-01-12T13:46:40.0000001Z","Note":null}])";
    ContactsJsonWriter writer;
    // out starts longer than the result, so WriteInto must replace its whole contents rather than
    // overwrite a prefix.
    QByteArray out = "longer text that was there before and goes";
    writer.WriteInto(contacts, out);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ContactsJsonWriter::Write(contacts), expected);
}

} // namespace

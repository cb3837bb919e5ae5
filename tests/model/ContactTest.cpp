/*
 * Checks that a default Contact has an empty name and key and no note, and that its creation time
 * lies between two clock readings taken around its construction.
 */
#include "model/Contact.h"

#include <gtest/gtest.h>

TEST(ContactTest, NewContactIsEmptyAndStampedNow) {
    const UtcDateTime before = UtcDateTime::Now();
    const Contact contact;
    const UtcDateTime after = UtcDateTime::Now();
    EXPECT_TRUE(contact.Name.isEmpty());
    EXPECT_TRUE(contact.Key.isEmpty());
    EXPECT_FALSE(contact.Note.has_value());
    EXPECT_LE(before, contact.CreatedAt);
    EXPECT_LE(contact.CreatedAt, after);
}

// What the pages do with the open vault: a vault file removed while it is open, and a lock
// that must leave no contact behind in any page.
#include "AppHarness.h"
#include "PageSteps.h"

#include "pages/ContactListPage/ContactCollection.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace PageSteps;

namespace {

const QString Password = QStringLiteral("open vault password");

void AddContact(VaultService& vault, const QString& name) {
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = QStringLiteral("key of ") + name;
    RunSync(vault.AddOrUpdateAsync(contact));
}

class OpenVaultPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Start();
        vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(Password));
    }

    MessagePage* ShowMessagePage() {
        app.GoTo(Routes::Absolute(Routes::Message));
        return app.WaitForPage<MessagePage>();
    }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

// The contacts in memory are the vault: a file removed from outside must not lead the user
// to create a new, empty vault over them.
TEST_F(OpenVaultPagesTest, AnOpenVaultWhoseFileWasRemovedStillCountsAsTheVault) {
    for (const bool withContacts : {false, true}) {
        SCOPED_TRACE(withContacts ? "with contacts" : "without contacts");
        if (withContacts) {
            AddContact(*vault, "Anna");
        }
        ASSERT_TRUE(QFile::remove(VaultService::VaultFilePath()));
        EXPECT_TRUE(vault->VaultExists());

        MessagePage* page = ShowMessagePage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "VaultStateLabel"),
                  withContacts ? MessagePage::PickContactHint : MessagePage::NoContactsText);
        if (!withContacts) {
            EXPECT_EQ(Button(page, "VaultActionButton")->text(),
                      MessagePage::AddContactsButtonText);
        }
        // Both buttons of the page and the contact list's own gate lead to the contacts.
        ClickButton(page, "HeaderButton");
        EXPECT_TRUE(app.WaitForLocation("//contacts"))
            << app.Shell().CurrentLocation().toStdString();
        // The list's gate runs on this thread as the list appears.
        Settle();
        EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts");

        // Creating a vault now would drop the contacts in memory: it is refused.
        EXPECT_THROW(RunSync(vault->CreateAsync(QStringLiteral("another"))), std::exception);
        EXPECT_TRUE(vault->IsUnlocked());
        EXPECT_EQ(vault->GetAll().size(), withContacts ? 1 : 0);
    }

    // The next save writes the file again, the owner's alone, with every contact.
    AddContact(*vault, "Bert");
    ASSERT_TRUE(QFileInfo::exists(VaultService::VaultFilePath()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(VaultService::VaultFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    VaultService reader;
    ASSERT_TRUE(RunSync(reader.UnlockAsync(Password)));
    EXPECT_EQ(reader.GetAll().size(), 2);
}

TEST_F(OpenVaultPagesTest, AFileRemovedWhileLockedIsNoVault) {
    vault->Lock();
    ASSERT_TRUE(QFile::remove(VaultService::VaultFilePath()));
    EXPECT_FALSE(vault->VaultExists());
    MessagePage* page = ShowMessagePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page, "VaultStateLabel"), MessagePage::NoVaultText);
    app.GoTo(Routes::Absolute(Routes::Contacts));
    EXPECT_TRUE(app.WaitForLocation("//create-vault"))
        << app.Shell().CurrentLocation().toStdString();
}

// Locking leaves no contact record, and so no contact key, in any page that stays alive.
TEST_F(OpenVaultPagesTest, NoPageHoldsAContactAfterLock) {
    for (const char* name : {"Anna", "Bert", "Carl"}) {
        AddContact(*vault, name);
    }
    QList<std::weak_ptr<Contact>> records;
    for (const auto& contact : vault->GetAll()) {
        records.append(contact);
    }
    MessagePage* messages = ShowMessagePage();
    ASSERT_NE(messages, nullptr);
    View<QComboBox>(messages, "ContactPicker")->setCurrentIndex(1);
    app.GoTo(Routes::Absolute(Routes::Contacts));
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    auto* list = app.CurrentPage<ContactListPage>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->Items()->Count() == 3; }, 5000));
    app.GoTo(Routes::NewContact);
    ASSERT_NE(app.WaitForPage<NewContactPage>(), nullptr);
    app.GoTo(Routes::Back);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));

    ClickButton(list, "LockButton");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    const auto released = [&records] {
        return std::all_of(records.cbegin(), records.cend(),
                           [](const std::weak_ptr<Contact>& record) { return record.expired(); });
    };
    EXPECT_TRUE(QTest::qWaitFor(released, 5000));

    // The next open vault selects as a first showing does: the last contact.
    ASSERT_TRUE(RunSync(vault->UnlockAsync(Password)));
    app.GoTo(Routes::Absolute(Routes::Contacts));
    ASSERT_TRUE(app.WaitForLocation("//contacts")) << app.Shell().CurrentLocation().toStdString();
    ASSERT_EQ(ShowMessagePage(), messages) << app.Shell().CurrentLocation().toStdString();
    EXPECT_EQ(View<QComboBox>(messages, "ContactPicker")->currentText(), "Carl");
}

} // namespace

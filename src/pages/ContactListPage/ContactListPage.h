#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class ContactCollection;
class QItemSelection;
class VaultService;

namespace Ui {
class ContactListPage;
}

// The contacts of the open vault, sorted by name. Each showing applies the vault gate;
// every change of the vault reloads the rows, also while the page is hidden.
class ContactListPage : public ContentPage {
    Q_OBJECT
public:
    static const QString EmptyListText;
    static const QString AddContactText;
    static const QString ScanText;
    static const QString ReceiveText;
    static const QString ShowMessagesText;
    static const QString LockText;
    static const QString RowDateFormat;

    explicit ContactListPage(std::shared_ptr<VaultService> vault);
    ~ContactListPage() override;

    // The rows: always the same collection, emptied and refilled by each load.
    ContactCollection* Items() const { return _items; }

protected:
    void OnAppearing() override;

private:
    void OnVaultChanged();
    QCoro::Task<> OnSelectionChanged();
    QCoro::Task<> OnAddContactClicked();
    QCoro::Task<> OnScanClicked();
    QCoro::Task<> OnReceiveClicked();
    QCoro::Task<> OnShowMessagesClicked();
    QCoro::Task<> OnLockClicked();
    void LoadItems();
    void ShowRowAtTop(int row);
    void UpdateEmptyView();
    QCoro::Task<> AppearingAsync();

    ContactCollection* _items;
    std::unique_ptr<Ui::ContactListPage> ui;
    // Failures are shown in an alert.
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
};

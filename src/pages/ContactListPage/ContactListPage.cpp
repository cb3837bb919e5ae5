/*
 * Shows the vault's contacts in a list view through ContactCollection and a row delegate, with
 * buttons that route to adding, scanning, receiving, messages and locking. Each showing first asks
 * VaultGateRoute and either leaves for that route or loads the rows. The vault's Changed signal
 * may be raised on another thread, so its handler only posts LoadItems to the main thread.
 * LoadItems empties and refills the collection, then brings back the row that was at the top. The
 * empty label follows each reset and insert. Selecting a row opens that contact's detail page and
 * clears the selection.
 */
#include "pages/ContactListPage/ContactListPage.h"

#include "device/MainThread.h"
#include "pages/ContactListPage/ContactCollection.h"
#include "pages/ContactListPage/ContactRowDelegate.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/StartDetached.h"
#include "ui_ContactListPage.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <exception>
#include <optional>

const QString ContactListPage::EmptyListText =
    QStringLiteral("No contacts yet. Add one by hand, scan a code or receive a card.");
const QString ContactListPage::AddContactText = QStringLiteral("New contact");
const QString ContactListPage::ScanText = QStringLiteral("Scan QR code");
const QString ContactListPage::ReceiveText = QStringLiteral("Receive card");
const QString ContactListPage::ShowMessagesText = QStringLiteral("Messages");
const QString ContactListPage::LockText = QStringLiteral("Lock vault");
const QString ContactListPage::RowDateFormat = QStringLiteral("yyyy-MM-dd HH:mm 'UTC'");

ContactListPage::ContactListPage(std::shared_ptr<VaultService> vault)
    : _items(new ContactCollection(this)), ui(std::make_unique<Ui::ContactListPage>()),
      _actions(this) {
    ui->setupUi(this);
    SetTitle(SharedTexts::ContactsTitle);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->EmptyLabel->setText(EmptyListText);
    // Clicks pass through the empty label to the widgets beneath it.
    ui->EmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->AddContactButton->setText(AddContactText);
    ui->ScanButton->setText(ScanText);
    ui->ReceiveButton->setText(ReceiveText);
    ui->MessagesButton->setText(ShowMessagesText);
    ui->LockButton->setText(LockText);
    ui->ContactsView->setItemDelegate(
        new ContactRowDelegate(_items, RowDateFormat, SharedTexts::VaultSymbol, ui->ContactsView));
    ui->ContactsView->setModel(_items);
    // A view only has a selection model after setModel, so this connection must follow the line
    // above.
    ConnectHandler(ui->ContactsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &ContactListPage::OnSelectionChanged);
    // Clear raises modelReset only when rows existed, and every Add raises rowsInserted. Between
    // them, the label is updated after each change.
    connect(_items, &ContactCollection::modelReset, this, &ContactListPage::UpdateEmptyView);
    connect(_items, &ContactCollection::rowsInserted, this, &ContactListPage::UpdateEmptyView);
    ConnectHandler(ui->AddContactButton, &QPushButton::clicked, this,
                   &ContactListPage::OnAddContactClicked);
    ConnectHandler(ui->ScanButton, &QPushButton::clicked, this, &ContactListPage::OnScanClicked);
    ConnectHandler(ui->ReceiveButton, &QPushButton::clicked, this,
                   &ContactListPage::OnReceiveClicked);
    ConnectHandler(ui->MessagesButton, &QPushButton::clicked, this,
                   &ContactListPage::OnShowMessagesClicked);
    ConnectHandler(ui->LockButton, &QPushButton::clicked, this, &ContactListPage::OnLockClicked);
    // Sets the label for the start, since no model signal has been raised before the first load.
    UpdateEmptyView();
    _vault = std::move(vault);
    // Direct: the handler runs on the raising thread and only hands the load to the main one.
    connect(_vault.get(), &VaultService::Changed, this, &ContactListPage::OnVaultChanged,
            Qt::DirectConnection);
}

ContactListPage::~ContactListPage() = default;

void ContactListPage::OnAppearing() {
    // OnAppearing cannot await, so the gate and the load run as a detached coroutine under this
    // description.
    StartDetached(AppearingAsync(), QStringLiteral("Showing the contact list"));
}

QCoro::Task<> ContactListPage::AppearingAsync() {
    // Any gate route takes the user away without loading the rows.
    if (const std::optional<QString> gate = VaultGateRoute(*_vault)) {
        co_await _actions.GoToAsync(Routes::Absolute(*gate));
        co_return;
    }
    LoadItems();
}

void ContactListPage::OnVaultChanged() {
    // LoadItems touches the view and the model, so it must run on the main thread whatever thread
    // raised the change.
    MainThread::BeginInvokeOnMainThread(this, [this] { LoadItems(); });
}

void ContactListPage::LoadItems() {
    // The top row is read before Clear empties the view. An empty view gives an invalid index,
    // which counts as row 0.
    const QModelIndex top = ui->ContactsView->indexAt(QPoint(0, 0));
    const int topRow = top.isValid() ? top.row() : 0;
    _items->Clear();
    // A locked vault leaves the list empty; the label shows through the reset.
    if (!_vault->IsUnlocked()) {
        return;
    }
    try {
        for (std::shared_ptr<Contact>& contact : _vault->GetAll()) {
            _items->Add(std::move(contact));
        }
    } catch (const std::exception&) {
        // Locked by another thread since the check: that lock's change empties the list.
        _items->Clear();
    }
    // Called after a failure as well; with no rows it returns at once.
    ShowRowAtTop(topRow);
}

// A click on a row that the list's edge cuts scrolls the list by part of a row; reloaded, the
// list starts at a whole row again, the one that was at its top (or that took its place).
void ContactListPage::ShowRowAtTop(int row) {
    if (_items->Count() == 0) {
        return;
    }
    // Lays the new rows out first, so that scrollTo can find their positions right after the
    // reload.
    ui->ContactsView->doItemsLayout();
    // Clamped to the last row: a top row of 7 with 5 rows left scrolls to row 4.
    const int shown = std::min(row, static_cast<int>(_items->Count()) - 1);
    ui->ContactsView->scrollTo(_items->index(shown, 0), QAbstractItemView::PositionAtTop);
}

void ContactListPage::UpdateEmptyView() {
    ui->EmptyLabel->setVisible(_items->Count() == 0);
}

QCoro::Task<> ContactListPage::OnSelectionChanged() {
    const QModelIndexList selected = ui->ContactsView->selectionModel()->selectedIndexes();
    const std::shared_ptr<Contact> contact =
        selected.isEmpty() ? nullptr : _items->At(selected.first().row());
    if (!contact) {
        // Also the clearing below, which raises this again with nothing selected.
        co_return;
    }
    const QString name = contact->Name;
    // The selection is cleared so that choosing the same row again changes the selection and opens
    // it once more.
    ui->ContactsView->selectionModel()->clearSelection();
    // The name travels as the route's query parameter and is read back by the detail page.
    const QString address =
        Routes::WithQuery(Routes::ContactDetail, {{Routes::NameParameter, name}});
    co_await _actions.GoToAsync(address);
}

QCoro::Task<> ContactListPage::OnAddContactClicked() {
    co_await _actions.GoToAsync(Routes::NewContact);
}

QCoro::Task<> ContactListPage::OnScanClicked() {
    co_await _actions.GoToAsync(Routes::ScanContact);
}

QCoro::Task<> ContactListPage::OnReceiveClicked() {
    co_await _actions.GoToAsync(Routes::ReceiveContact);
}

QCoro::Task<> ContactListPage::OnShowMessagesClicked() {
    co_await _actions.GoToAsync(Routes::Absolute(Routes::Message));
}

QCoro::Task<> ContactListPage::OnLockClicked() {
    // Its change empties the list through OnVaultChanged.
    _vault->Lock();
    // After locking, the user is sent to the absolute Messages route rather than left on the
    // emptied list.
    co_await _actions.GoToAsync(Routes::Absolute(Routes::Message));
}

#pragma once

#include "model/ContactCard.h"
#include "pages/PageActions.h"
#include "toolkit/BarcodeResult.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class VaultService;

namespace Ui {
class ScanContactPage;
}

// Reads a contact card from a QR code with the camera and saves it, under a name the user
// may change, as a contact of the vault. One page object accepts one card.
class ScanContactPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString ScanHintText;
    static const QString CardReadText;
    static const QString CameraRefusedText;
    static const QString LockedMessage;
    static const QString NotePrefix;
    // The character set given to the decoder for codes that name none.
    static const QString DecoderCharacterSet;

    explicit ScanContactPage(std::shared_ptr<VaultService> vault);
    ~ScanContactPage() override;

protected:
    void OnAppearing() override;
    void OnDisappearing() override;

private:
    QCoro::Task<> OnSaveClicked();
    QCoro::Task<> OnCancelClicked();
    // Runs on the camera view's decoding thread: no view is touched here.
    void OnBarcodesDetected(const BarcodeDetectionEventArgs& args);
    void ShowScannedCard(const ContactCard& card);
    QCoro::Task<> AppearingAsync();

    std::unique_ptr<Ui::ScanContactPage> ui;
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
    std::optional<ContactCard> _scannedCard;
    std::atomic<bool> _busy{false};
};

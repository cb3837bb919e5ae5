#pragma once

#include "core/SecretBytes.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class PageActions;
class QAbstractButton;
class QLabel;
class QLineEdit;

// The texts and the length rule of one two-step entry. The limits are inclusive and count
// UTF-16 code units, as the entry does.
struct TwoStepTexts {
    QString InitialPrompt;
    QString ConfirmPrompt;
    QString InitialButton;
    QString ConfirmButton;
    QString LengthMessage;
    QString MismatchMessage;
    qsizetype MinimumLength = 0;
    qsizetype MaximumLength = 0;
};

// How the page shows its error line and hides it.
struct TwoStepErrorLine {
    std::function<void(const QString&)> Show;
    std::function<void()> Hide;
};

// A new secret typed twice, entry then confirmation: the PIN set-up and the vault password
// creation. The page keeps the state in its own fields (the first valid entry, the step) and
// hands them to each call; this runs the steps on them. The first entry is held only in
// SecretBytes, so that dropping it wipes it: on a start over, once the secret is confirmed
// and when the page is left.
class TwoStepEntry {
public:
    struct Views {
        QLabel* Prompt;
        QLineEdit* Entry;
        QAbstractButton* Button;
    };

    TwoStepEntry(Views views, TwoStepTexts texts, TwoStepErrorLine errorLine);

    // The submit button's whole work: takes the next step (Submit) and, once the secret is
    // confirmed, stores it and goes to the address. A failure of either is shown through the
    // actions and starts the entry over. Stops touching the steps once the actions' page is
    // gone, which takes them (and the page's fields) with it.
    QCoro::Task<> SubmitAsync(SecretBytes& first, bool& confirming, PageActions actions,
                              std::function<QCoro::Task<>(const QString&)> store, QString address);
    // Takes the entry's text, trimmed, as the next step. Answers the secret once the
    // confirmation equals the first entry; otherwise none, after showing the length or the
    // mismatch message (and starting over), or after moving to the confirmation. The entry
    // has the keyboard for whatever comes next.
    std::optional<QString> Submit(SecretBytes& first, bool& confirming);
    // Back to the first entry: the first entry wiped, the initial texts, an empty entry. The
    // error line stays as it is.
    void Reset(SecretBytes& first, bool& confirming);

private:
    Views _views;
    TwoStepTexts _texts;
    TwoStepErrorLine _errorLine;
};

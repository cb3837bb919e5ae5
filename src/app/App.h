#pragma once

#include "model/UpdateInfo.h"
#include "toolkit/Application.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

// The application object: its resources, its one window around the shell, the start hook.
class App : public Application {
    Q_OBJECT
public:
    explicit App(std::shared_ptr<ServiceProvider> services);

    // The start-up update alert.
    static const QString UpdateAlertTitle;
    static const QString UpdateAlertPrefix;
    static const QString UpdateAlertSuffix;
    static const QString UpdateAlertAcceptText;
    static const QString UpdateAlertCancelText;
    static constexpr std::chrono::milliseconds UpdateCheckDelay{2500};

    // Waits, asks for a newer build and offers it over the current page; silent about
    // everything else. Completes without error in every case.
    static QCoro::Task<> CheckForUpdateOnStartAsync();

    // Builds the application resources and themes the whole application with them.
    static void InitializeComponent();

protected:
    std::unique_ptr<Window> CreateWindow(const ActivationState& state) override;
    void OnStart() override;

private:
    static QCoro::Task<> ShowUpdateAlertAsync(UpdateInfo info);
};

#pragma once

#include "toolkit/Application.h"

#include <memory>

// The application object: its resources, its one window around the shell, the start hook.
class App : public Application {
    Q_OBJECT
public:
    explicit App(std::shared_ptr<ServiceProvider> services);

protected:
    std::unique_ptr<Window> CreateWindow(const ActivationState& state) override;
    void OnStart() override;

private:
    void InitializeComponent();

    std::shared_ptr<ServiceProvider> _services;
};

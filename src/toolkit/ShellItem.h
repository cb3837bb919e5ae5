#pragma once

#include "toolkit/ContentPage.h"
#include "toolkit/ServiceProvider.h"

#include <QString>
#include <functional>
#include <memory>

// Makes a page through the container.
using PageFactory = std::function<std::unique_ptr<ContentPage>(ServiceProvider&)>;

template <typename TPage> PageFactory PageFactoryOf() {
    return [](ServiceProvider& services) -> std::unique_ptr<ContentPage> {
        return services.CreateRequiredService<TPage>();
    };
}

// A top-level item of the shell, reached by absolute navigation to its route. Its page is
// made through the container the first time the item is shown and then kept.
struct ShellItem {
    enum class Kind {
        Page,     // a single content page
        Container // one section holding one content page
    };

    Kind ItemKind = Kind::Page;
    QString Route;
    QString Title;    // a container item's content title (the top bar shows it)
    QString IconPath; // a container item's content icon, an image file (":/...")
    bool FlyoutEnabled = true;
    PageFactory CreatePage; // empty: an empty page stands in until the page exists

    template <typename TPage> static ShellItem PageItem(const QString& route) {
        ShellItem item = PageItem(route);
        item.CreatePage = PageFactoryOf<TPage>();
        return item;
    }
    static ShellItem PageItem(const QString& route) {
        ShellItem item;
        item.ItemKind = Kind::Page;
        item.Route = route;
        item.FlyoutEnabled = false;
        return item;
    }

    template <typename TPage>
    static ShellItem ContainerItem(const QString& route, const QString& title,
                                   const QString& iconPath = QString()) {
        ShellItem item = ContainerItem(route, title, iconPath);
        item.CreatePage = PageFactoryOf<TPage>();
        return item;
    }
    static ShellItem ContainerItem(const QString& route, const QString& title,
                                   const QString& iconPath = QString()) {
        ShellItem item;
        item.ItemKind = Kind::Container;
        item.Route = route;
        item.Title = title;
        item.IconPath = iconPath;
        return item;
    }
};

#include "AppHarness.h"

#include "pages/Routes.h"
#include "services/PinService.h"
#include "services/VaultService.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
const QColor PageBackground(0x0A, 0x1A, 0x0A);
const QColor ShellBar(0x1F, 0x1F, 0x1F);

struct Colours {
    QSet<QRgb> Distinct;
    double BackgroundShare = 0;
};

Colours CountColours(const QImage& image) {
    Colours colours;
    qint64 background = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.Distinct.insert(pixel);
            background += pixel == PageBackground.rgb() ? 1 : 0;
        }
    }
    colours.BackgroundShare =
        static_cast<double>(background) / static_cast<double>(image.width() * image.height());
    return colours;
}

// Draws the whole window as the user sees it, checks that it is a drawn page of the
// application's look and writes it as <route>.png.
void CheckAndSave(AppHarness& app, const QString& route, const QString& expectedLocation,
                  const QDir& folder) {
    SCOPED_TRACE(route.toStdString());
    Settle();
    EXPECT_EQ(app.Shell().CurrentLocation(), expectedLocation);
    Window* window = app.Application().App()->MainWindow();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(folder.filePath(route + QStringLiteral(".png"))));

    const Colours colours = CountColours(image);
    // Not blank: text and controls stand out from the page.
    EXPECT_GT(colours.Distinct.size(), 2);
    EXPECT_GT(colours.BackgroundShare, 0.05) << "the page background is missing";
    ContentPage* page = app.Shell().CurrentPage();
    ASSERT_NE(page, nullptr);
    if (page->NavBarIsVisible()) {
        EXPECT_EQ(image.pixelColor(1, 1).name().toStdString(), ShellBar.name().toStdString())
            << "the shell's top bar";
    }
    // A page that asked something on appearing is answered no, so that the next one starts
    // clean.
    while (app.Fakes().Alerts->Answer(false)) {
    }
    Settle();
}

bool IsItemRoute(const Shell& shell, const QString& route) {
    for (const ShellItem& item : shell.Items()) {
        if (item.Route == route) {
            return true;
        }
    }
    return false;
}
} // namespace

// Every page that a person can look at, in the running application with a PIN, an unlocked
// vault and one contact, drawn into <build>/screenshots/ for a person to look at. New shell
// items and routes are picked up as they are registered.
TEST(PageScreenshotsTest, EveryPageIsDrawnInTheApplicationsLookAndSaved) {
    AppHarness app;
    app.Start();
    RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
    const auto vault = app.Service<VaultService>();
    RunSync(vault->CreateAsync(QStringLiteral("sample vault password")));
    auto contact = std::make_shared<Contact>();
    contact->Name = QStringLiteral("Ada & Bob");
    contact->Key = VaultService::GenerateKey();
    contact->Note = QStringLiteral("Met at the station.");
    RunSync(vault->AddOrUpdateAsync(contact));

    QDir folder(QStringLiteral(TOVRANI_BINARY_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("screenshots")));
    ASSERT_TRUE(folder.cd(QStringLiteral("screenshots")));
    // Only this run's pages: a page that went away leaves no old picture behind.
    for (const QString& old : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        folder.remove(old);
    }

    Shell& shell = app.Shell();
    int drawn = 0;
    for (const ShellItem& item : shell.Items()) {
        ASSERT_TRUE(item.CreatePage) << item.Route.toStdString();
        app.GoTo(Routes::Absolute(item.Route));
        CheckAndSave(app, item.Route, Routes::Absolute(item.Route), folder);
        ++drawn;
    }

    // Pushed pages over the contact list, each given the sample contact; a page that takes
    // no contact ignores the values.
    const QString query =
        QStringLiteral("?%1=%2&%3=%4")
            .arg(Routes::NameParameter, QString::fromLatin1(QUrl::toPercentEncoding(contact->Name)),
                 Routes::KeyParameter, QString::fromLatin1(QUrl::toPercentEncoding(contact->Key)));
    const QString base = Routes::Absolute(Routes::Contacts);
    for (const QString& route : shell.Routes()) {
        if (IsItemRoute(shell, route)) {
            continue;
        }
        app.GoTo(base);
        Settle();
        app.GoTo(route + query);
        CheckAndSave(app, route, base + QLatin1Char('/') + route, folder);
        ++drawn;
    }

    EXPECT_GT(drawn, 0);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), drawn);
}

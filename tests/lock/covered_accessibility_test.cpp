#include "app/lock/covered_accessibility.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace bervasto {
namespace {

// Every accessible name in the tree under `iface`, as assistive technology walks it.
void collectNames(QAccessibleInterface* iface, QStringList& names, int depth = 0)
{
    ASSERT_LT(depth, 50) << "the tree loops";
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(iface->indexOfChild(child), i);
        if (const QString name = child->text(QAccessible::Name); !name.isEmpty())
            names << name;
        collectNames(child, names, depth + 1);
    }
}

// A page with a button and a sheet holding a field, beneath a cover with its own button. The page
// and the sheet stay visible: the tree alone must keep them out.
constexpr const char* kWindow = R"(
import QtQuick
Window {
    width: 400; height: 300
    property alias cover: cover
    property alias pageButton: pageButton
    property alias sheetField: sheetField
    property alias unlockButton: unlockButton
    property string pageName: "page button"
    Item {
        anchors.fill: parent
        Item {
            id: pageButton
            Accessible.role: Accessible.Button; Accessible.name: pageName
            width: 40; height: 40
        }
        Item {
            x: 100; width: 100; height: 100
            Item { id: sheetField; Accessible.role: Accessible.EditableText; Accessible.name: "sheet field"; width: 40; height: 20 }
        }
    }
    Item {
        id: cover
        anchors.fill: parent
        z: 10
        visible: false
        Item { id: unlockButton; Accessible.role: Accessible.Button; Accessible.name: "unlock"; width: 40; height: 40 }
    }
}
)";

// The window above, made and ready to show.
class CoveredAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(kWindow, QUrl());
        root.reset(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_NE(window, nullptr);
    }
    QQuickItem* item(const char* name) const { return root->property(name).value<QQuickItem*>(); }

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};

TEST_F(CoveredAccessibility, WhileTheCoverShowsTheTreeHoldsOnlyIt)
{
    auto* cover = item("cover");
    ASSERT_NE(cover, nullptr);
    // Shown and read before the cover is named, as the program's window is.
    window->show();
    ASSERT_NE(QAccessible::queryAccessibleInterface(window), nullptr);
    setWindowCover(window, cover);

    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Window);

    const auto names = [&] {
        QStringList found;
        collectNames(tree, found);
        found.sort();
        return found.join(", ").toStdString();
    };
    // Hidden items stay listed as the toolkit lists them: the cover's own button too.
    EXPECT_EQ(names(), "page button, sheet field, unlock");

    cover->setVisible(true);
    EXPECT_EQ(names(), "unlock");
    EXPECT_EQ(tree->childAt(window->x() + 10, window->y() + 10)->text(QAccessible::Name), "unlock");
    // The cover's controls lead back to the window, so a reader can walk up as well as down.
    QAccessibleInterface* unlock = tree->child(0);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->parent(), tree);

    cover->setVisible(false);
    EXPECT_EQ(names(), "page button, sheet field, unlock");

    setWindowCover(window, nullptr);
    cover->setVisible(true);
    EXPECT_EQ(names(), "page button, sheet field, unlock");
}

// A screen reader keeps the objects it took (by id) and asks them again later. While the cover
// shows, those taken beneath it answer nothing; once it goes, the same controls read as before.
TEST_F(CoveredAccessibility, ObjectsTakenBeforeTheCoverStopReadingWhileItShows)
{
    auto* cover = item("cover");
    auto* pageButton = item("pageButton");
    auto* sheetField = item("sheetField");
    auto* unlockButton = item("unlockButton");
    window->show();
    setWindowCover(window, cover);

    const auto idOf
        = [](QQuickItem* item) { return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(item)); };
    const QAccessible::Id page = idOf(pageButton);
    const QAccessible::Id field = idOf(sheetField);
    const QAccessible::Id unlock = idOf(unlockButton);
    ASSERT_EQ(QAccessible::accessibleInterface(page)->text(QAccessible::Name), "page button");

    cover->setVisible(true);
    EXPECT_EQ(QAccessible::accessibleInterface(page), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(field), nullptr);
    ASSERT_NE(QAccessible::accessibleInterface(unlock), nullptr) << "the cover's own controls stay";
    EXPECT_EQ(QAccessible::accessibleInterface(unlock)->text(QAccessible::Name), "unlock");
    // Asked for anew while it shows, what lies beneath is still out of the tree.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->childCount(), 1);

    cover->setVisible(false);
    root->setProperty("pageName", "client 2");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pageButton)->text(QAccessible::Name), "client 2");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheetField)->text(QAccessible::Name), "sheet field");
}

} // namespace
} // namespace bervasto

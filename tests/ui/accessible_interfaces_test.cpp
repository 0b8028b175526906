// The window and its controls as screen readers read them: as Qt's own views read, with the
// names and the live region of the window's, refusing what is asked behind a box.
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "ui/bitbtn.h"
#include "ui/form1.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// What assistive technology asks of a control.
enum class Assist { Press, SetTextContents, InsertText, DeleteText, SetValue, SetSelection };

QStringList StatesOf(const QAccessibleInterface& accessible) {
    const QAccessible::State state = accessible.state();
    const std::pair<bool, const char*> states[] = {
        {state.disabled, "disabled"},     {state.focusable, "focusable"},
        {state.focused, "focused"},       {state.readOnly, "readOnly"},
        {state.pressed, "pressed"},       {state.defaultButton, "defaultButton"},
        {state.checkable, "checkable"},   {state.checked, "checked"},
        {state.hasPopup, "hasPopup"},     {state.invisible, "invisible"},
        {state.offscreen, "offscreen"},   {state.selectableText, "selectableText"},
        {state.editable, "editable"},     {state.active, "active"},
        {state.multiLine, "multiLine"},   {state.sizeable, "sizeable"},
        {state.selectable, "selectable"}, {state.hotTracked, "hotTracked"},
        {state.traversed, "traversed"},   {state.expandable, "expandable"},
        {state.searchEdit, "searchEdit"}, {state.supportsAutoCompletion, "autoCompletion"},
    };
    QStringList set;
    for (const auto& [on, name] : states) {
        if (on) {
            set << QString::fromLatin1(name);
        }
    }
    return set;
}

// What a screen reader reads of a control, apart from its place.
QStringList ReadOf(QAccessibleInterface& accessible) {
    QStringList read{QString::number(accessible.role()), StatesOf(accessible).join(u' ')};
    for (const QAccessible::Text text :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
          QAccessible::Accelerator}) {
        read << accessible.text(text);
    }
    if (QAccessibleActionInterface* actions = accessible.actionInterface()) {
        for (const QString& action : actions->actionNames()) {
            read << action + u'=' + actions->keyBindingsForAction(action).join(u';');
        }
    }
    read << QString::number(accessible.relations().size())
         << QString::number(accessible.textInterface() != nullptr)
         << QString::number(accessible.imageInterface() != nullptr);
    return read;
}

} // namespace

class TestAccessibleInterfaces : public QObject {
    Q_OBJECT

private slots:
    void controlsReadAsQtControls_data();
    void controlsReadAsQtControls();
    void windowReadsAsQtWindow();
    void accessibility_data();
    void accessibility();
    void totalGroupAnnounces();
    void assistBehindBox_data();
    void assistBehindBox();
};

void TestAccessibleInterfaces::controlsReadAsQtControls_data() {
    QTest::addColumn<ControlId>("control");

    using enum ControlId;
    QTest::newRow("caption") << Label1;
    QTest::newRow("panel holding the entries") << Panel1;
    QTest::newRow("price") << Panel3;
    QTest::newRow("selectable total") << Panel5;
    QTest::newRow("button") << BitBtn1;
    QTest::newRow("default button") << BitBtn2;
    QTest::newRow("button with an access key") << BitBtn3;
}

// Captions and buttons read as Qt's own labels and push buttons do, whose views theirs replace, and
// sit where Qt's would off X11.
void TestAccessibleInterfaces::controlsReadAsQtControls() {
    QFETCH(ControlId, control);

    TForm1 form;
    QVERIFY(ShowActive(form));
    QWidget* ours = form.Control(control);
    std::unique_ptr<QWidget> twin;
    auto* panel = dynamic_cast<TPanel*>(ours);
    if (panel != nullptr && panel->IsGroup()) {
        twin = std::make_unique<QWidget>(panel->parentWidget());
    } else if (auto* button = qobject_cast<QPushButton*>(ours)) {
        auto* plain = new QPushButton(button->text(), button->parentWidget());
        plain->setAutoDefault(button->autoDefault());
        plain->setDefault(button->isDefault());
        // The window handles its clicks: the button controls it.
        QObject::connect(plain, &QPushButton::clicked, &form, [] {});
        twin.reset(plain);
    } else {
        auto* label = static_cast<QLabel*>(ours);
        auto* plain = new QLabel(label->text(), label->parentWidget());
        plain->setTextFormat(label->textFormat());
        twin.reset(plain);
    }
    twin->setFocusPolicy(ours->focusPolicy());
    twin->setAccessibleName(ours->accessibleName());
    twin->setAccessibleDescription(ours->accessibleDescription());
    twin->setGeometry(ours->geometry());
    twin->stackUnder(ours);
    twin->show();
    QAccessibleInterface* placed = QAccessible::queryAccessibleInterface(ours);
    // A panel holding controls reads as Qt's view of a plain widget in the group role.
    struct GroupView : QAccessibleWidget {
        using QAccessibleWidget::QAccessibleWidget;
        ~GroupView() override = default;
    } group(twin.get(), QAccessible::Grouping);
    QAccessibleInterface* qts = panel != nullptr && panel->IsGroup()
                                    ? &group
                                    : QAccessible::queryAccessibleInterface(twin.get());

    QCOMPARE(ReadOf(*placed), ReadOf(*qts));
    QCOMPARE(placed->childCount(),
             static_cast<int>(ours->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()));
    QCOMPARE(placed->rect(), qts->rect());
}

// The window reads as a plain window of Qt's, and sits where Qt's view puts one off X11.
void TestAccessibleInterfaces::windowReadsAsQtWindow() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    // Shown as ours is: from Qt 6.11 on, Qt names a window that was never shown "".
    QWidget plain;
    plain.setWindowTitle(form.windowTitle());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QAccessibleInterface* placed = QAccessible::queryAccessibleInterface(&form);
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(&plain);

    QCOMPARE(placed->role(), qts->role());
    QCOMPARE(placed->text(QAccessible::Name), qts->text(QAccessible::Name));
    QCOMPARE(placed->text(QAccessible::Name), form.windowTitle());
    QCOMPARE(placed->rect(), QRect(form.mapToGlobal(QPoint(0, 0)), form.size()));
}

void TestAccessibleInterfaces::accessibility_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("value"); // the entries' text

    using enum ControlId;
    // clang-format off
    QTest::newRow("general entry") << Edit1 << "一般 枚数" << "" << "12";
    QTest::newRow("student entry") << Edit2 << "学生 枚数" << "" << "";
    QTest::newRow("general price shows its text") << Panel3 << "2,000" << "一般 料金" << "";
    QTest::newRow("student price shows its text") << Panel2 << "1,600" << "学生 料金" << "";
    QTest::newRow("total shows its text") << Panel5 << "0" << "合計料金" << "";
    QTest::newRow("clear button") << BitBtn1 << "クリア" << "" << "";
    QTest::newRow("ok button") << BitBtn2 << "OK" << "" << "";
    QTest::newRow("close button") << BitBtn3 << "閉じる(C)" << "" << "";
    // clang-format on
}

void TestAccessibleInterfaces::accessibility() {
    QFETCH(ControlId, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, value);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Edit1->setText(QStringLiteral("12"));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Control(control));
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    if (control == ControlId::Edit1 || control == ControlId::Edit2) {
        QCOMPARE(accessible->text(QAccessible::Value), value);
    }
}

// The total's group is a live region for screen readers: a notification holding the caption, the
// total and its unit in reading order, so that announcing it reads "合計料金 8,800 円". The total
// itself is still read as a label.
void TestAccessibleInterfaces::totalGroupAnnounces() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.SetTotalText("8,800");

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(form.Panel4);
    QCOMPARE(group->role(), QAccessible::Notification);
    QStringList read;
    for (int i = 0; i < group->childCount(); ++i) {
        read << group->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(read, QStringList({QStringLiteral("合計料金"), QStringLiteral("8,800"),
                                QStringLiteral("円")}));
    QAccessibleInterface* total = QAccessible::queryAccessibleInterface(form.Panel5);
    QCOMPARE(total->role(), QAccessible::StaticText);
    QVERIFY(!(form.Panel5->focusPolicy() & Qt::TabFocus));
    // The panel the entries are on is a group, not a read-only label: a screen reader that
    // presents the entry with its containers would otherwise call the entries read-only.
    QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(form.Panel1);
    QCOMPARE(entries->role(), QAccessible::Grouping);
    QVERIFY(!entries->state().readOnly);
}

void TestAccessibleInterfaces::assistBehindBox_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<Assist>("assist");
    QTest::addColumn<QString>("after"); // entries, window shown, boxes opened, once the box is gone

    using enum ControlId;
    QTest::newRow("OK press") << BitBtn2 << Assist::Press << "x|7|shown|2";
    QTest::newRow("Clear press") << BitBtn1 << Assist::Press << "||shown|1";
    QTest::newRow("Close press") << BitBtn3 << Assist::Press << "x|7|hidden|1";
    QTest::newRow("entry text set") << Edit2 << Assist::SetTextContents << "x|5|shown|1";
    QTest::newRow("entry text inserted") << Edit2 << Assist::InsertText << "x|57|shown|1";
    QTest::newRow("entry text deleted") << Edit2 << Assist::DeleteText << "x||shown|1";
    QTest::newRow("entry value set") << Edit2 << Assist::SetValue << "x|5|shown|1";
    QTest::newRow("entry selection set") << Edit2 << Assist::SetSelection << "x|[7]|shown|1";
}

// A box keeps the keys and the mouse from the window; what assistive technology asks of the
// window's controls meanwhile is refused, and works again once the box is gone.
void TestAccessibleInterfaces::assistBehindBox() {
    QFETCH(ControlId, control);
    QFETCH(Assist, assist);
    QFETCH(QString, after);

    TForm1 form;
    QVERIFY(ShowActive(form));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Control(control));
    QVERIFY(accessible != nullptr);
    const auto act = [&] {
        switch (assist) {
        case Assist::Press: {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press shows the button down for a moment before it clicks.
            auto* button = static_cast<QPushButton*>(form.Control(control));
            QVERIFY(QTest::qWaitFor([button] { return !button->isDown(); }));
            break;
        }
        case Assist::SetTextContents:
            accessible->editableTextInterface()->replaceText(
                0, accessible->textInterface()->characterCount(), QStringLiteral("5"));
            break;
        case Assist::InsertText:
            accessible->editableTextInterface()->insertText(0, QStringLiteral("5"));
            break;
        case Assist::DeleteText:
            accessible->editableTextInterface()->deleteText(0, 1);
            break;
        case Assist::SetValue:
            accessible->setText(QAccessible::Value, QStringLiteral("5"));
            break;
        case Assist::SetSelection:
            accessible->textInterface()->setSelection(0, 0, 1);
            break;
        }
    };
    // An entry's text, its selection in brackets.
    const auto shown = [](const QLineEdit* entry) {
        QString text = entry->text();
        if (entry->hasSelectedText()) {
            text.insert(entry->selectionEnd(), u']').insert(entry->selectionStart(), u'[');
        }
        return text;
    };
    int opened = 0;
    const auto state = [&] {
        return QStringList{shown(form.Edit1), shown(form.Edit2),
                           form.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                           QString::number(opened)}
            .join(u'|');
    };
    QString behind;
    const BoxWatcher boxes([&](MessageDialog* box) {
        if (++opened > 1) {
            box->OkButton()->click();
            return;
        }
        // Outside the watcher's poll, so that it sees and dismisses any box the act opens.
        QTimer::singleShot(0, box, [&, box] {
            act();
            behind = state();
            box->OkButton()->click();
        });
    });
    form.Edit1->setText(QStringLiteral("x"));
    form.Edit2->setText(QStringLiteral("7"));

    Key(form, Qt::Key_Return);
    QCOMPARE(behind, QStringLiteral("x|7|shown|1"));

    act();
    QCOMPARE(state(), after);
}

int main(int argc, char** argv) {
    return RunOnApplication<TestAccessibleInterfaces>(argc, argv);
}

#include "accessible_interfaces_test.moc"

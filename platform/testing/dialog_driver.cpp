// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/dialog_driver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cmenu.h"
#include "platform/cwinapp.h"
#include "platform/gdi.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/gdi_objects.h"
#include "platform/qt/open_dialogs.h"
#include "platform/qt/widget_text.h"

namespace platform::testing {
namespace {

// The one QApplication of a test run, made by the Toolkit constructor and destroyed by its
// destructor; everything else reaches the toolkit through qApp or static calls.
std::unique_ptr<QApplication> toolkit;

// Each driver bit maps to one Qt modifier; other bits are dropped, and zero gives no modifier.
Qt::KeyboardModifiers ToQt(unsigned modifiers) {
  Qt::KeyboardModifiers result;
  if ((modifiers & kShift) != 0) {
    result |= Qt::ShiftModifier;
  }
  if ((modifiers & kControl) != 0) {
    result |= Qt::ControlModifier;
  }
  if ((modifiers & kAlt) != 0) {
    result |= Qt::AltModifier;
  }
  return result;
}

// Qt::Key_unknown after the switch covers a value outside the enumeration.
Qt::Key ToQt(Key key) {
  switch (key) {
    case Key::Return:
      return Qt::Key_Return;
    case Key::Enter:
      return Qt::Key_Enter;
    case Key::Escape:
      return Qt::Key_Escape;
    case Key::Tab:
      return Qt::Key_Tab;
    case Key::Space:
      return Qt::Key_Space;
    case Key::F1:
      return Qt::Key_F1;
    case Key::F4:
      return Qt::Key_F4;
  }
  return Qt::Key_unknown;
}

// Where a key goes: an open pop-up menu, which has the keyboard to itself, else the focus
// widget of the innermost modal window.
QWidget* KeyTarget() {
  // A pop-up menu comes first, since a key pressed while it is open goes to the menu and not to
  // the window beneath.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    return popup;
  }
  // A message box or other Qt modal window comes next; when nothing in it has the focus, the
  // window itself takes the key.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (QWidget* focus = modal->focusWidget()) {
      return focus;
    }
    return modal;
  }
  // Otherwise the innermost dialog the hosts keep open, its window standing in when no control has
  // the focus.
  if (HWND dialog = ActiveDialog()) {
    if (QWidget* focus = dialog->widget->focusWidget()) {
      return focus;
    }
    return dialog->widget;
  }
  // With no dialog open this is the application's focus widget, which may be null.
  return QApplication::focusWidget();
}

// The pixels go in row by row from the top-left after conversion to ARGB32, so a 2×2 picture gives
// four values in the order (0,0), (1,0), (0,1), (1,1).
Image ImageOf(const QImage& source) {
  const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
  Image image;
  image.width = picture.width();
  image.height = picture.height();
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      image.argb.push_back(picture.pixel(x, y));
    }
  }
  return image;
}

// Null both when the handle has no widget and when the widget is of another class.
template <typename T>
T* WidgetAs(HWND window) {
  return qobject_cast<T*>(WidgetOf(window));
}

// Only a visible box counts, so one that has been closed but still exists is skipped; the first
// visible one among the top-level widgets wins.
QMessageBox* OpenMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

}  // namespace

// The offscreen platform is chosen only when the variable is unset, so a run can still name a real
// display.
Toolkit::Toolkit(const std::string& programPath) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Static because QApplication keeps referring to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "tremlet-tests";
  static char* argv[] = {name, nullptr};
  toolkit = std::make_unique<QApplication>(argc, argv);
  // The program's paths are set from the given executable only when an application object exists
  // and a path was given.
  if (CWinApp* app = AfxGetApp(); app != nullptr && !programPath.empty()) {
    app->InitFromExecutable(programPath);
  }
}

// Destroys the QApplication here, before static objects are destroyed at exit.
Toolkit::~Toolkit() {
  toolkit.reset();
}

// The action is queued, so a test can set it up before calling code that runs a modal loop, such
// as a dialog's Run, and have it run from inside that loop.
void RunSoon(std::function<void()> action) {
  QTimer::singleShot(0, qApp, [action = std::move(action)] {
    // A user acts on the window in front, once it is active: on a real display the
    // activation arrives a little after the window is shown.
    QWidget* front = OpenMessageBox();
    if (front == nullptr) {
      if (HWND dialog = ActiveDialog(); dialog != nullptr) {
        front = dialog->widget;
      }
    }
    // Waits at most 2000 ms; the result is discarded, so the action runs even when activation
    // never arrives.
    if (front != nullptr && !front->isActiveWindow()) {
      static_cast<void>(QTest::qWaitForWindowActive(front, 2000));
    }
    action();
  });
}

void ProcessEvents() {
  QCoreApplication::processEvents();
}

// The target is looked up at each press, so one call reaches a menu, message box or dialog,
// whichever is in front.
void PressKey(Key key, unsigned modifiers) {
  QTest::keyClick(KeyTarget(), ToQt(key), ToQt(modifiers));
}

void PressLetter(char letter, unsigned modifiers) {
  QTest::keyClick(KeyTarget(), letter, ToQt(modifiers));
}

// Each character is sent as its own key click to the same target.
void TypeText(const std::string& text) {
  QTest::keyClicks(KeyTarget(), QString::fromStdString(text));
}

// Clicks the centre of the control in its own coordinates; a handle without a widget is ignored.
void Click(HWND control) {
  if (QWidget* widget = WidgetOf(control)) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  }
}

// For a dialog this reaches DialogWidget::closeEvent, which ignores the close and sends WM_CLOSE,
// so whether the dialog ends is the dialog's choice.
void CloseWindow(HWND window) {
  if (QWidget* widget = WidgetOf(window)) {
    widget->close();
  }
}

// DialogHost::Run pushes each dialog it opens, so the last entry is the innermost; null when none
// is open.
HWND ActiveDialog() {
  const auto& open = OpenDialogs();
  return open.empty() ? nullptr : open.back()->Window();
}

// False for a dialog whose host has been detached as well as for one still running normally.
bool IsEnding(HWND dialog) {
  return dialog != nullptr && dialog->host != nullptr && dialog->host->Ending();
}

// Ends the dialog with IDABORT as its result, leaving its event loop if it is running.
void ForceEnd(HWND dialog) {
  if (dialog != nullptr && dialog->host != nullptr) {
    dialog->host->End(IDABORT);
  }
}

HWND Control(HWND dialog, int id) {
  return dialog != nullptr && dialog->host != nullptr ? dialog->host->Control(id) : nullptr;
}

// The index follows creation order, which is the template's control order; a negative or too large
// index gives null.
HWND ControlAt(HWND dialog, int index) {
  if (dialog == nullptr || dialog->host == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= dialog->host->Controls().size()) {
    return nullptr;
  }
  return dialog->host->Controls()[static_cast<std::size_t>(index)].get();
}

// The active dialog's own focus widget wins over the application's, and a focus on the dialog
// window itself is not reported as a control.
HWND FocusedControl() {
  QWidget* focus = QApplication::focusWidget();
  if (QWidget* dialog = WidgetOf(ActiveDialog())) {
    focus = dialog->focusWidget();
  }
  HWND handle = HandleOf(focus);
  return handle != nullptr && handle->kind != WindowKind::Dialog ? handle : nullptr;
}

int IdOf(HWND control) {
  return control != nullptr ? control->id : 0;
}

// Events are processed so the focus change has taken effect when this returns.
void Focus(HWND control) {
  if (QWidget* widget = WidgetOf(control)) {
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
  }
}

std::string Text(HWND window) {
  QWidget* widget = WidgetOf(window);
  return widget != nullptr ? WidgetText(*widget).toStdString() : std::string();
}

void SetText(HWND edit, const std::string& text) {
  if (auto* line = WidgetAs<QLineEdit>(edit)) {
    line->setText(QString::fromStdString(text));
  }
}

bool TextFits(HWND control) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) {
    return false;
  }
  // Measured as DialogHost::FitTexts does: for a button the room is the style's contents
  // rectangle, not the whole width.
  int available = widget->width();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool isCheckBox = qobject_cast<QCheckBox*>(widget) != nullptr;
    available = widget->style()
                    ->subElementRect(
                        isCheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                        &option, widget)
                    .width();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text().isEmpty()) {
      return true;  // an icon
    }
    available = label->contentsRect().width();
    if (label->wordWrap()) {
      return true;  // room for more lines
    }
  } else {
    return true;
  }
  // What shows, without the mnemonic marks, which take no room.
  const QString text = VisibleText(*control);
  const QFontMetrics metrics(widget->font());
  // The text must also fit in height; a control shorter than one line of its font fails even when
  // wide enough.
  return metrics.horizontalAdvance(text) <= available && metrics.height() <= widget->height();
}

bool IsChecked(HWND checkBox) {
  auto* box = WidgetAs<QCheckBox>(checkBox);
  return box != nullptr && box->isChecked();
}

bool ShowsAsDefault(HWND pushButton) {
  auto* button = WidgetAs<QPushButton>(pushButton);
  return button != nullptr && button->isDefault();
}

bool IsVisible(HWND window) {
  QWidget* widget = WidgetOf(window);
  return widget != nullptr && widget->isVisible();
}

// Compares the native windows' transient parents; false when either widget is missing or the
// window has no native handle yet.
bool IsTransientFor(HWND window, HWND owner) {
  QWidget* widget = WidgetOf(window);
  QWidget* ownerWidget = WidgetOf(owner);
  if (widget == nullptr || ownerWidget == nullptr) {
    return false;
  }
  QWindow* handle = widget->windowHandle();
  return handle != nullptr && handle->transientParent() == ownerWidget->windowHandle();
}

bool HasOwnTaskBarEntry(HWND window) {
  QWidget* widget = WidgetOf(window);
  // Dialog-type windows with a transient parent get no entry of their own.
  return widget != nullptr && widget->windowType() == Qt::Window &&
         widget->parentWidget() == nullptr;
}

// The client area only: its origin mapped to screen coordinates and its own size, without the
// frame that FrameGeometry includes.
PixelRect ScreenGeometry(HWND window) {
  const QWidget* widget = WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), widget->width(), widget->height()};
}

PixelRect FrameGeometry(HWND window) {
  const QWidget* widget = WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  const QRect frame = widget->frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

std::optional<PixelRect> MessageBoxFrame() {
  const QMessageBox* box = OpenMessageBox();
  if (box == nullptr) {
    return std::nullopt;
  }
  const QRect frame = box->frameGeometry();
  return PixelRect{frame.x(), frame.y(), frame.width(), frame.height()};
}

// The available geometry leaves out what the desktop reserves, such as panels.
PixelRect PrimaryWorkArea() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

BaseUnits UnitsOf(HWND dialog) {
  return dialog != nullptr && dialog->host != nullptr ? dialog->host->Units() : BaseUnits{};
}

std::string FontFamily(HWND dialog) {
  QWidget* widget = WidgetOf(dialog);
  return widget != nullptr ? QFontInfo(widget->font()).family().toStdString() : std::string();
}

// The texts as the program put them into the system menu's handle; empty for a dialog without
// WS_SYSMENU.
std::vector<std::string> SystemMenuItems(HWND dialog) {
  std::vector<std::string> texts;
  CMenu* menu = dialog != nullptr && dialog->host != nullptr ? dialog->host->SystemMenu() : nullptr;
  if (menu != nullptr) {
    for (const HMENU__::Item& item : menu->m_hMenu->items) {
      texts.push_back(item.text);
    }
  }
  return texts;
}

namespace {

// Only a pop-up that is a QMenu counts; any other pop-up gives null.
QMenu* OpenMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// An item as the menu shows it: its text, then its key after a tab.
std::string ItemText(const QAction& action) {
  QString text = action.text();
  if (!action.shortcut().isEmpty()) {
    // PortableText writes the key the same way on every system, for instance "Ctrl+S".
    text += u'\t' + action.shortcut().toString(QKeySequence::PortableText);
  }
  return text.toStdString();
}

}  // namespace

std::vector<std::string> OpenMenuItems() {
  std::vector<std::string> texts;
  if (QMenu* menu = OpenMenu()) {
    for (QAction* action : menu->actions()) {
      // A separator shows as an empty string, so positions in the list match the menu's.
      texts.push_back(action->isSeparator() ? std::string() : ItemText(*action));
    }
  }
  return texts;
}

// The names a screen reader is given, read through Qt's accessibility interface of the open menu.
std::vector<std::string> OpenMenuAccessibleNames() {
  std::vector<std::string> names;
  QMenu* menu = OpenMenu();
  QAccessibleInterface* accessible =
      menu != nullptr ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  for (int i = 0; accessible != nullptr && i < accessible->childCount(); ++i) {
    QAccessibleInterface* item = accessible->child(i);
    const bool separator = item->role() == QAccessible::Separator;
    names.push_back(separator ? std::string() : item->text(QAccessible::Name).toStdString());
  }
  return names;
}

// Matches the full ItemText, shortcut included, and clicks the item's centre as a user would;
// false when no menu is open or nothing matches.
bool ChooseMenuItem(const std::string& text) {
  QMenu* menu = OpenMenu();
  if (menu == nullptr) {
    return false;
  }
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && ItemText(*action) == text) {
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                        menu->actionGeometry(action).center());
      return true;
    }
  }
  return false;
}

// Scans every fourth pixel from (1, 1), row by row, for the first point not covered by a child; a
// window covered everywhere gets no click.
void RightClickBackground(HWND dialog) {
  QWidget* widget = WidgetOf(dialog);
  if (widget == nullptr) {
    return;
  }
  for (int y = 1; y < widget->height(); y += 4) {
    for (int x = 1; x < widget->width(); x += 4) {
      if (widget->childAt(x, y) == nullptr) {
        QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(x, y));
        return;
      }
    }
  }
}

// The image starts transparent, so whatever the widget leaves unpainted stays transparent.
Image Render(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  QImage picture(widget->size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  widget->render(&picture);
  return ImageOf(picture);
}

// Rendered at size×size with a device pixel ratio of 1; an icon that cannot be loaded gives an
// empty image.
Image IconImage(UINT groupId, int size) {
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(groupId));
  if (icon == nullptr) {
    return {};
  }
  return ImageOf(icon->icon.pixmap(QSize(size, size), 1.0).toImage());
}

// False both when there is no widget and when writing the PNG fails.
bool SavePicture(HWND window, const std::string& path) {
  QWidget* widget = WidgetOf(window);
  return widget != nullptr && widget->grab().save(QString::fromStdString(path), "PNG");
}

// Events are processed so the change of state has been handled when this returns.
void SetMinimized(HWND window, bool minimized) {
  if (QWidget* widget = WidgetOf(window)) {
    widget->setWindowState(minimized ? Qt::WindowMinimized : Qt::WindowNoState);
    QCoreApplication::processEvents();
  }
}

// Only the widths are kept, sorted ascending.
std::vector<int> WindowIconSizes(HWND window) {
  std::vector<int> sizes;
  if (QWidget* widget = WidgetOf(window)) {
    for (const QSize& size : widget->windowIcon().availableSizes()) {
      sizes.push_back(size.width());
    }
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

DragData FilesDrag(const std::vector<std::string>& paths) {
  DragData data{"text/uri-list", {}};
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const std::string& path : paths) {
    data.bytes += "file://";
    for (const char c : path) {
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) || std::strchr("/-._~", c) != nullptr) {
        data.bytes += c;
      } else {
        data.bytes += '%';
        data.bytes += kHex[byte >> 4];
        data.bytes += kHex[byte & 15];
      }
    }
    data.bytes += "\r\n";
  }
  return data;
}

// Carries no file URIs, so DialogHost::TakesDrop refuses it.
DragData TextDrag(const std::string& text) {
  return {"text/plain", text};
}

namespace {

// Sends a drag's entry (and with `drop`, the drop) where a user would point.
bool Drag(HWND control, const DragData& data, bool drop) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) {
    return false;
  }
  QMimeData mime;
  mime.setData(QString::fromStdString(data.mimeType),
               QByteArray(data.bytes.data(), static_cast<qsizetype>(data.bytes.size())));
  const QPointF at = QRectF(widget->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // A refused entry sends no drop, as with a real drag.
  if (!enter.isAccepted()) {
    return false;
  }
  // Without a drop the drag leaves again, so the widget is not left in the middle of one.
  if (!drop) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(widget, &leave);
    return true;
  }
  QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &dropped);
  // DialogHost::Drop posts WM_DROPFILES through a zero timer, so the dialog sees the files only
  // once events are processed after this returns.
  return dropped.isAccepted();
}

}  // namespace

bool TakesDrag(HWND control, const DragData& data) {
  return Drag(control, data, false);
}

bool DropOn(HWND control, const DragData& data) {
  return Drag(control, data, true);
}

// Qt's icon kinds map back to MessageIcon; the owner is the handle of the box's parent, null when
// it has none.
std::optional<MessageBoxView> ActiveMessageBox() {
  QMessageBox* box = OpenMessageBox();
  if (box == nullptr) {
    return std::nullopt;
  }
  MessageBoxView view;
  view.caption = box->windowTitle().toStdString();
  view.text = box->text().toStdString();
  switch (box->icon()) {
    case QMessageBox::Critical:
      view.icon = MessageIcon::Stop;
      break;
    case QMessageBox::Question:
      view.icon = MessageIcon::Question;
      break;
    case QMessageBox::Warning:
      view.icon = MessageIcon::Exclamation;
      break;
    case QMessageBox::Information:
      view.icon = MessageIcon::Information;
      break;
    case QMessageBox::NoIcon:
      view.icon = MessageIcon::None;
      break;
  }
  for (QAbstractButton* button : box->buttons()) {
    view.buttons.push_back(button->text().toStdString());
  }
  view.owner = HandleOf(box->parentWidget());
  return view;
}

// The button is matched by its exact text; when nothing matches, or no box is open, nothing
// happens.
void PressMessageBoxButton(const std::string& text) {
  if (QMessageBox* box = OpenMessageBox()) {
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == text) {
        button->click();
        return;
      }
    }
  }
}

}  // namespace platform::testing

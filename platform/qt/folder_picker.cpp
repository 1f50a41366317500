// Qt Widgets: the folder picker, a lazily filled tree of folders.
#include "platform/folder_picker.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "platform/machine_root.h"
#include "platform/qt/dialog_impl.h"

namespace platform {
namespace fs = boost::filesystem;
namespace {

// The full path of each item is stored under this role, while the column text holds only its
// display name. Selection and the selection event read this role, but Find matches children by
// their display text.
constexpr int kPathRole = Qt::UserRole;
// Set on an item once Fill has listed its folder, so expanding it again or walking through it in
// Find never adds duplicate children.
constexpr int kFilledRole = Qt::UserRole + 1;

QString PathText(const fs::path& path) { return QString::fromUtf8(path.string().c_str()); }
fs::path TextPath(const QString& text) { return fs::path(text.toUtf8().toStdString()); }

// `path` made absolute and without "." and ".." elements or a trailing separator.
fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  // A trailing separator leaves a final "." element, so "/home/a/" normalizes to "/home/a/.".
  // Dropping it gives "/home/a", which compares equal to the paths stored on tree items.
  if (normal.filename() == "." && normal.has_parent_path()) normal = normal.parent_path();
  return normal;
}

// The elements of `path` below `root`, or nothing when it is not inside it.
std::optional<std::vector<fs::path>> ElementsBelow(const fs::path& root, const fs::path& path) {
  // Both paths are walked in step, and each root element must equal the path element at the same
  // position. For example, root "/home" with path "/home/a/b" gives {"a", "b"}, while path
  // "/var/x" gives nothing.
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (*r == "." || r->empty()) continue;
    if (p == path.end() || *p != *r) return std::nullopt;
  }
  std::vector<fs::path> below;
  // The elements left in `path` are the steps down from the root item; empty and "." pieces are
  // dropped.
  for (; p != path.end(); ++p)
    if (!p->empty() && *p != ".") below.push_back(*p);
  return below;
}

class FolderPickerDialog;
// The pickers currently running, innermost last. RunFolderPicker pushes and pops around exec, so
// ActiveFolderPicker can reach the one on screen.
std::vector<FolderPickerDialog*>& OpenPickers() {
  static std::vector<FolderPickerDialog*> open;
  return open;
}

class FolderPickerDialog : public QDialog, public FolderPickerWindow {
 public:
  FolderPickerDialog(const FolderPickerOptions& options, FolderPickerEvents& events, QWidget* parent)
      : QDialog(parent), options_(options), events_(events), root_(Normal(options.root ? *options.root : MachineRoot())) {
    setWindowTitle(ToQString(options.caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    if (!options.title.empty()) {
      auto* title = new QLabel(ToQString(options.title), this);
      title->setTextFormat(Qt::PlainText);
      title->setWordWrap(true);
      layout->addWidget(title);
    }
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    layout->addWidget(tree_, 1);
    if (options.editBox) {
      edit_ = new QLineEdit(this);
      layout->addWidget(edit_);
    }
    buttons_ = new QDialogButtonBox(this);
    ok_ = buttons_->addButton(ToQString(options.okText), QDialogButtonBox::AcceptRole);
    cancel_ = buttons_->addButton(ToQString(options.cancelText), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    layout->addWidget(buttons_);
    // Both buttons go through PressOK and PressCancel, so a click and a call from code pass the
    // same checks.
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { PressOK(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, [this] { PressCancel(); });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    // Reports the current item's stored path to the events, or no folder when nothing is current.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
      std::optional<fs::path> folder;
      if (item != nullptr) folder = TextPath(item->data(0, kPathRole).toString());
      events_.OnSelectionChanged(*this, folder);
    });
    resize(380, 440);

    // The single top-level item stands for root_. Its text is the last element, or the whole root
    // when that is empty or "/". setExpanded fires itemExpanded, which was connected above, so the
    // root's children are filled at once.
    auto* top = new QTreeWidgetItem(tree_);
    const fs::path name = root_.filename();
    top->setText(0, PathText(name.empty() || name == "/" ? root_ : name));
    top->setData(0, kPathRole, PathText(root_));
    top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    top->setExpanded(true);
  }

  std::optional<fs::path> Result() const { return result_; }

  bool SetSelection(const fs::path& folder) override {
    QTreeWidgetItem* item = Find(folder);
    if (item == nullptr) return false;
    // Opens every ancestor so the item is visible before it becomes current; Find has already
    // filled these levels.
    for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
    return true;
  }

  bool SetExpanded(const fs::path& folder) override {
    QTreeWidgetItem* item = Find(folder);
    if (item == nullptr) return false;
    item->setExpanded(true);
    return true;
  }

  std::optional<fs::path> Selection() const override {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) return std::nullopt;
    return TextPath(item->data(0, kPathRole).toString());
  }

  void EnableOK(bool enable) override { ok_->setEnabled(enable); }
  bool IsOKEnabled() const override { return ok_->isEnabled(); }
  bool HasEditBox() const override { return edit_ != nullptr; }
  void SetEditText(std::wstring_view text) override {
    if (edit_ != nullptr) edit_->setText(ToQString(text));
  }
  std::wstring EditText() const override { return edit_ != nullptr ? FromQString(edit_->text()) : std::wstring(); }
  void SelectAllEditText() override {
    if (edit_ != nullptr) edit_->selectAll();
  }

  void PressOK() override {
    // Once done has run, or while OK is disabled, pressing OK does nothing.
    if (closed_ || !ok_->isEnabled()) return;
    // Without an edit box the result is the current item; with no current item the dialog stays
    // open.
    if (edit_ == nullptr) {
      result_ = Selection();
      if (result_) done(Accepted);
      return;
    }
    const std::wstring typed = EditText();
    // Text that names an existing folder inside the tree takes precedence over the selection.
    if (std::optional<fs::path> named = NamedFolder(typed)) {
      result_ = named;
      done(Accepted);
      return;
    }
    // A true return from the event keeps the dialog open. Otherwise the dialog closes with the
    // selection, or root_ when nothing is selected.
    if (events_.OnValidateFailed(*this, typed)) return;
    result_ = Selection();
    if (!result_) result_ = root_;
    done(Accepted);
  }

  void PressCancel() override {
    if (closed_) return;
    result_.reset();
    done(Rejected);
  }

  bool IsOpen() const override { return !closed_; }

  void done(int code) override {
    // Set before QDialog::done, so later PressOK or PressCancel calls are ignored and IsOpen
    // reports false.
    closed_ = true;
    QDialog::done(code);
  }

  // Escape and the window's close button arrive here; routing them through PressCancel clears
  // result_.
  void reject() override { PressCancel(); }

 private:
  // Adds the sub-folders of `item` once, sorted by name regardless of case.
  void Fill(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    // Marked before listing, so a folder that cannot be read is still treated as filled and is not
    // retried.
    item->setData(0, kFilledRole, true);
    const fs::path folder = TextPath(item->data(0, kPathRole).toString());
    std::vector<fs::path> children;
    boost::system::error_code ec;
    // An error while opening or advancing ends the listing quietly and keeps the children found so
    // far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path name = it->path().filename();
      // Skips names that begin with ".".
      if (name.string().rfind('.', 0) == 0) continue;
      boost::system::error_code typeError;
      if (fs::is_directory(it->path(), typeError)) children.push_back(it->path());
    }
    // The comparison ignores case, so "apple", "Banana" and "cherry" sort in that order.
    std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
      return QString::compare(PathText(a.filename()), PathText(b.filename()), Qt::CaseInsensitive) < 0;
    });
    for (const fs::path& child : children) {
      auto* node = new QTreeWidgetItem(item);
      node->setText(0, PathText(child.filename()));
      node->setData(0, kPathRole, PathText(child));
      node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // An empty or unreadable folder loses the expand arrow that was shown before it was listed.
    if (children.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  }

  // The tree item of an existing folder, filling the tree on the way down.
  QTreeWidgetItem* Find(const fs::path& folder) {
    boost::system::error_code ec;
    const fs::path normal = Normal(folder);
    // A path that is not an existing directory is refused before the tree is touched.
    if (!fs::is_directory(normal, ec)) return nullptr;
    const auto below = ElementsBelow(root_, normal);
    if (!below) return nullptr;
    // Each element fills the current item, then steps to the child whose text equals it. For root
    // "/home" and folder "/home/a/b", this fills the root, finds "a", fills "a" and finds "b". An
    // empty element list returns the root item.
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    for (const fs::path& element : *below) {
      Fill(item);
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount() && next == nullptr; ++i)
        if (TextPath(item->child(i)->text(0)) == element) next = item->child(i);
      if (next == nullptr) return nullptr;
      item = next;
    }
    return item;
  }

  // The existing folder of the tree that a typed text names, if any.
  std::optional<fs::path> NamedFolder(const std::wstring& typed) {
    if (typed.empty()) return std::nullopt;
    fs::path path(typed);
    if (path.is_relative()) {
      // Relative text is joined to relativeBase, or else to the selection. For example, base
      // "/home/a" with "../b" becomes "/home/b" after Normal. With neither base, the text names
      // nothing.
      const std::optional<fs::path> base = options_.relativeBase ? options_.relativeBase : Selection();
      if (!base) return std::nullopt;
      path = *base / path;
    }
    path = Normal(path);
    // The folder must exist and be reachable below root_; Find also fills the levels on the way.
    if (Find(path) == nullptr) return std::nullopt;
    return path;
  }

  FolderPickerOptions options_;
  FolderPickerEvents& events_;
  fs::path root_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  // Set only by PressOK and cleared by PressCancel; Result hands it out after exec returns.
  std::optional<fs::path> result_;
  bool closed_ = false;
};

}  // namespace

std::optional<fs::path> RunFolderPicker(const FolderPickerOptions& options, FolderPickerEvents& events) {
  // The active window becomes the parent; when none is active, the dialog has no parent.
  QWidget* owner = QApplication::activeWindow();
  FolderPickerDialog dialog(options, events, owner);
  // Pushed before OnInitialized, so the handler and any code running during exec find this dialog
  // through ActiveFolderPicker. It is popped after exec returns, while the dialog still lives on
  // this stack frame.
  OpenPickers().push_back(&dialog);
  events.OnInitialized(dialog);
  dialog.exec();
  OpenPickers().pop_back();
  return dialog.Result();
}

FolderPickerWindow* ActiveFolderPicker() { return OpenPickers().empty() ? nullptr : OpenPickers().back(); }

}  // namespace platform

#pragma once
// The summary of the user's choices that the progress page shows before the
// installation, written through a progress view:
//   '<product>' Installation.
//   ----- Installation Options -----
//   Installation Folder: <folder, quoted when it holds a blank>.
//   Creating a Shortcut in the Start Menu (Folder <folder>).   (menu shortcut chosen)
//   Creating a Shortcut on the Desktop.                        (desktop shortcut chosen)

#include "app/install_settings.h"
#include "engine/progress_view.h"

void WriteInstallSummary(ProgressView& view, const InstallSettings& settings);

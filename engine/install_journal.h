#pragma once
// The installation journal: every change an installation makes to the
// machine, recorded before it happens so that a failure can be undone, and
// what the previous installation's uninstall log told start-up.
//
// This is the part start-up needs so far: the two folders of the previous
// installation and the list of records. Recording, rollback and the reading
// and writing of the uninstall log come with the installation engine.

#include <cstdint>
#include <string>
#include <vector>

// One change to the machine.
struct JournalRecord {
  std::int32_t Kind = 0;  // what was changed (directory, file, shortcut, key, registration)
  std::wstring Path;
  std::wstring BackupPath;
  bool Done = false;          // whether the change was carried out
  std::int32_t EntryKind = -1;  // payload entry kind for installed files, else -1
};

struct InstallJournal {
  // The installation folder and Start-menu folder named by the previous
  // installation's log, each kept only when it still names an existing
  // folder; empty otherwise.
  std::wstring PreviousInstallFolder;
  std::wstring PreviousShortcutFolder;
  // This installation's records, oldest first.
  std::vector<JournalRecord> Records;
};

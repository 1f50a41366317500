// Linux: access of the group "users" through POSIX ACL entries (libacl).
#include "platform/file_access.h"

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <grp.h>
#include <memory>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kReadRights = 0x00000001 | 0x80000000 | 0x10000000;  // FILE_READ_DATA, GENERIC_READ, GENERIC_ALL
constexpr std::uint32_t kWriteRights =
    0x00000002 | 0x00000004 | 0x40000000 | 0x10000000;  // FILE_WRITE_DATA, FILE_APPEND_DATA, GENERIC_WRITE, GENERIC_ALL
constexpr char kUsersGroup[] = "users";

struct AclFree {
  void operator()(void* p) const { acl_free(p); }
};
using AclPtr = std::unique_ptr<struct __acl_ext, AclFree>;
using QualifierPtr = std::unique_ptr<void, AclFree>;

std::error_code LastError() { return {errno, std::generic_category()}; }

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

bool UsersGroupId(gid_t& gid, std::error_code& ec) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  const int error = getgrnam_r(kUsersGroup, &entry, buffer.data(), buffer.size(), &found);
  if (error != 0 || found == nullptr) {
    ec = {error != 0 ? error : ENOENT, std::generic_category()};
    return false;
  }
  gid = found->gr_gid;
  return true;
}

bool IsUsersEntry(acl_entry_t entry, gid_t gid) {
  acl_tag_t tag;
  if (acl_get_tag_type(entry, &tag) != 0 || tag != ACL_GROUP) return false;
  QualifierPtr qualifier(acl_get_qualifier(entry));
  return qualifier && *static_cast<gid_t*>(qualifier.get()) == gid;
}

// Removes every entry of the group; deleting invalidates the walk, so it restarts.
void RemoveUsersEntries(acl_t acl, gid_t gid) {
  for (bool removed = true; removed;) {
    removed = false;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
      if (IsUsersEntry(entry, gid)) {
        acl_delete_entry(acl, entry);
        removed = true;
        break;
      }
    }
  }
}

bool AddUsersEntry(acl_t& acl, gid_t gid, bool read, bool write, bool execute) {
  acl_entry_t entry;
  acl_permset_t perms;
  if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, ACL_GROUP) != 0 ||
      acl_set_qualifier(entry, &gid) != 0 || acl_get_permset(entry, &perms) != 0 || acl_clear_perms(perms) != 0)
    return false;
  if ((read && acl_add_perm(perms, ACL_READ) != 0) || (write && acl_add_perm(perms, ACL_WRITE) != 0) ||
      (execute && acl_add_perm(perms, ACL_EXECUTE) != 0))
    return false;
  return acl_set_permset(entry, perms) == 0;
}

// The default list of a folder that has none yet starts from the folder's
// own owner, group and other entries, as setfacl does.
bool CopyBaseEntries(acl_t from, acl_t& to) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(from, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0) return false;
    if (tag != ACL_USER_OBJ && tag != ACL_GROUP_OBJ && tag != ACL_OTHER) continue;
    acl_entry_t copy;
    if (acl_create_entry(&to, &copy) != 0 || acl_copy_entry(copy, entry) != 0) return false;
  }
  return true;
}

// Adds the users entry to `acl` and makes the mask let it through.
bool WithUsersEntry(acl_t& acl, gid_t gid, bool read, bool write, bool execute) {
  RemoveUsersEntries(acl, gid);
  if (!AddUsersEntry(acl, gid, read, write, execute) || acl_calc_mask(&acl) != 0) return false;
  if (acl_valid(acl) != 0) {
    errno = EINVAL;
    return false;
  }
  return true;
}

}  // namespace

bool GrantUsersAccess(const boost::filesystem::path& path, std::uint32_t accessMask, std::uint32_t aceFlags,
                      std::error_code& ec) {
  ec.clear();
  gid_t gid = 0;
  if (!UsersGroupId(gid, ec)) return false;
  // The file is opened without following a symbolic link and changed through
  // that descriptor only: a link planted in a folder open to all users must
  // not aim the grant at a file elsewhere.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ec = LastError();
    return false;
  }
  const Descriptor opened(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ec = LastError();
    return false;
  }
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const bool folder = S_ISDIR(info.st_mode);
  const bool read = (accessMask & kReadRights) != 0;
  const bool write = (accessMask & kWriteRights) != 0;
  const bool execute = folder && (read || write);

  AclPtr access(acl_get_fd(fd));
  if (!access) {
    ec = LastError();
    return false;
  }
  acl_t accessAcl = access.release();
  const bool accessReady = WithUsersEntry(accessAcl, gid, read, write, execute);
  access.reset(accessAcl);
  if (!accessReady) {
    ec = LastError();
    return false;
  }

  // Default entries have no descriptor call; the descriptor's own name in
  // /proc reaches the same folder.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  AclPtr inherited;
  if (folder && (aceFlags & (access::ObjectInherit | access::ContainerInherit)) != 0) {
    AclPtr existing(acl_get_file(self.c_str(), ACL_TYPE_DEFAULT));
    if (!existing) {
      ec = LastError();
      return false;
    }
    acl_t defaults = existing.release();
    bool ready = true;
    if (acl_entries(defaults) == 0) ready = CopyBaseEntries(access.get(), defaults);
    ready = ready && WithUsersEntry(defaults, gid, read, write, execute);
    inherited.reset(defaults);
    if (!ready) {
      ec = LastError();
      return false;
    }
  }

  // The default list first: if the access list cannot be set afterwards the
  // folder is no more open than before.
  if ((inherited && acl_set_file(self.c_str(), ACL_TYPE_DEFAULT, inherited.get()) != 0) ||
      acl_set_fd(fd, access.get()) != 0) {
    ec = LastError();
    return false;
  }
  return true;
}

std::optional<UsersAccess> ReadUsersAccess(const boost::filesystem::path& path, std::error_code& ec) {
  ec.clear();
  gid_t gid = 0;
  if (!UsersGroupId(gid, ec)) return std::nullopt;
  // The entry's rights as they take effect: limited by the mask entry.
  auto find = [&](acl_type_t type, UsersAccess* out) -> bool {
    AclPtr acl(acl_get_file(path.c_str(), type));
    if (!acl) {
      ec = LastError();
      return false;
    }
    bool found = false;
    bool read = false, write = false, execute = false;
    bool maskRead = true, maskWrite = true, maskExecute = true;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
      acl_tag_t tag;
      acl_permset_t perms;
      if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &perms) != 0) continue;
      if (tag == ACL_MASK) {
        maskRead = acl_get_perm(perms, ACL_READ) == 1;
        maskWrite = acl_get_perm(perms, ACL_WRITE) == 1;
        maskExecute = acl_get_perm(perms, ACL_EXECUTE) == 1;
      } else if (IsUsersEntry(entry, gid)) {
        found = true;
        read = acl_get_perm(perms, ACL_READ) == 1;
        write = acl_get_perm(perms, ACL_WRITE) == 1;
        execute = acl_get_perm(perms, ACL_EXECUTE) == 1;
      }
    }
    if (found && out != nullptr) {
      out->read = read && maskRead;
      out->write = write && maskWrite;
      out->execute = execute && maskExecute;
    }
    return found;
  };
  UsersAccess result;
  if (!find(ACL_TYPE_ACCESS, &result)) return std::nullopt;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) result.inherited = find(ACL_TYPE_DEFAULT, nullptr);
  ec.clear();
  return result;
}

}  // namespace platform

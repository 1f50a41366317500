// The named counter: counts of every process of the machine, taken back by
// their owner, and given back when a holder ends in any way.
#include "platform/named_semaphore.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "support/child_process.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::NamedSemaphore;
using qvtest::LingeringChild;

constexpr wchar_t kName[] = L".{a3526b56-ca7c-4e16-8a26-da7758a378fd}";
const std::string kHolderPrefix = "Global%5C.{a3526b56-ca7c-4e16-8a26-da7758a378fd}#";

// The counter a holder child holds; each child has its own copy.
NamedSemaphore* heldInChild = nullptr;

class NamedSemaphoreTest : public qvtest::MachineRootTest {
 protected:
  // The count as a newcomer sees it (its own count is taken back at once).
  static std::uint32_t Count(const wchar_t* name = kName) {
    NamedSemaphore probe(name);
    std::uint32_t previous = 12345;
    EXPECT_TRUE(probe.Release(&previous));
    return previous;
  }
  std::vector<std::string> HolderFiles() const {
    std::vector<std::string> names;
    for (fs::directory_iterator it(InRoot("/run/qv")), end; it != end; ++it) {
      const std::string name = it->path().filename().string();
      if (name.compare(0, kHolderPrefix.size(), kHolderPrefix) == 0) names.push_back(name);
    }
    return names;
  }
  // A child process holding `counts` counts of `name` until it is told to end.
  static std::unique_ptr<LingeringChild> Holder(int counts = 1, const wchar_t* name = kName) {
    return std::make_unique<LingeringChild>(
        [counts, name] {
          heldInChild = new NamedSemaphore(name);
          for (int i = 0; i < counts; ++i)
            if (!heldInChild->Release()) return std::string("failed");
          return std::string("holding");
        },
        [] { delete heldInChild; });
  }
};

TEST_F(NamedSemaphoreTest, CountsComeFromEveryObjectAndGoBackWithTheirOwner) {
  NamedSemaphore first(kName);
  NamedSemaphore second(kName);
  ASSERT_TRUE(first.HasHandle());
  EXPECT_EQ(first.FullName(), std::wstring(L"Global\\") + kName);
  std::uint32_t previous = 99;
  ASSERT_TRUE(first.Release(&previous));
  EXPECT_EQ(previous, 0u) << "a new counter starts at 0";
  ASSERT_TRUE(second.Release(&previous));
  EXPECT_EQ(previous, 1u);
  ASSERT_TRUE(second.Release(&previous));
  EXPECT_EQ(previous, 2u);
  EXPECT_EQ(first.Held(), 1u);
  EXPECT_EQ(second.Held(), 2u);
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Count(), 3u) << "counting leaves the count as it was";

  EXPECT_TRUE(first.TryTake());
  EXPECT_FALSE(first.TryTake()) << "an object takes back only its own counts";
  EXPECT_EQ(first.Held(), 0u);
  EXPECT_EQ(Count(), 2u);
  {
    NamedSemaphore third(kName);
    ASSERT_TRUE(third.Release());
    EXPECT_EQ(Count(), 3u);
  }
  EXPECT_EQ(Count(), 2u) << "destruction gives back the counts still held";
  EXPECT_EQ(HolderFiles().size(), 2u);
}

// Each count is a holder file of the object, readable by everyone so that
// every user can count, and gone once its count is given back.
TEST_F(NamedSemaphoreTest, HolderFilesLieBesideTheMutexesAndAreReadOnlyForAll) {
  {
    NamedSemaphore counter(kName);
    ASSERT_TRUE(counter.Release());
    const auto names = HolderFiles();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(kHolderPrefix + std::to_string(::getpid()) + ".", 0), 0u) << names[0];
    struct stat status {};
    ASSERT_EQ(::stat(InRoot("/run/qv/" + names[0]).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    ASSERT_EQ(::stat(InRoot("/run/qv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 01777u);
  }
  EXPECT_TRUE(HolderFiles().empty());
}

TEST_F(NamedSemaphoreTest, NamesAndNamespacesAreSeparateCounters) {
  NamedSemaphore global(kName);
  NamedSemaphore local(kName, /*global=*/false);
  NamedSemaphore other(L"other#name");
  ASSERT_TRUE(global.Release());
  ASSERT_TRUE(local.Release());
  ASSERT_TRUE(local.Release());
  ASSERT_TRUE(other.Release());
  EXPECT_EQ(local.FullName(), kName);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Count(L"other#name"), 1u);
  std::uint32_t previous = 0;
  NamedSemaphore localProbe(kName, false);
  ASSERT_TRUE(localProbe.Release(&previous));
  EXPECT_EQ(previous, 2u);
}

// Whatever the way a holder ends, its counts stop counting: ended normally
// (its objects destroyed), or killed (the kernel drops its locks; the next
// counter removes the stale files).
TEST_F(NamedSemaphoreTest, AHolderThatEndsOrIsKilledGivesItsCountsBack) {
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "ended");
    auto first = Holder(2);
    auto second = Holder(1);
    ASSERT_EQ(first->Answer(), "holding");
    ASSERT_EQ(second->Answer(), "holding");
    EXPECT_EQ(Count(), 3u);
    if (kill) {
      first->Kill();
    } else {
      EXPECT_EQ(first->Finish(), 0);
    }
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(HolderFiles().size(), 1u) << "the ended holder's files are gone";
    second->Kill();
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(HolderFiles().empty());
  }
}

// A forked child shares its parent's counts but never gives them back: only
// the process that added them does.
TEST_F(NamedSemaphoreTest, AForkedChildLeavesItsParentsCountsAlone) {
  NamedSemaphore counter(kName);
  ASSERT_TRUE(counter.Release());
  const qvtest::ChildReport child = qvtest::RunInChild([&](std::string& report) {
    report = counter.TryTake() ? "took" : "none";
    counter.~NamedSemaphore();  // as its destructor at the child's end would
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.text, "took") << "the child's copy of the object believes it held the count";
  EXPECT_EQ(Count(), 1u) << "but the parent's count stays";
  EXPECT_EQ(HolderFiles().size(), 1u);
}

// Processes of another user meet on the same counter: they see the root's
// counts, and the root sees theirs.
TEST_F(NamedSemaphoreTest, AnotherUserSeesTheSameCounter) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to switch to another user";
  ::chmod(Root().c_str(), 0755);
  NamedSemaphore counter(kName);
  ASSERT_TRUE(counter.Release());
  auto staleHolder = std::make_unique<LingeringChild>([] {
    if (!qvtest::BecomeNobody()) return std::string("no user");
    heldInChild = new NamedSemaphore(kName);
    return std::string(heldInChild->Release() ? "holding" : "failed");
  });
  ASSERT_EQ(staleHolder->Answer(), "holding");
  EXPECT_EQ(Count(), 2u);

  const qvtest::ChildReport asNobody = qvtest::RunInChild(
      [](std::string& report) {
        NamedSemaphore probe(kName);
        std::uint32_t previous = 0;
        report = probe.Release(&previous) ? std::to_string(previous) : "failed";
      },
      /*asNobody=*/true);
  EXPECT_EQ(asNobody.exitStatus, 0);
  EXPECT_EQ(asNobody.text, "2");

  staleHolder->Kill();
  EXPECT_EQ(Count(), 1u);
}

// Anything else in the folder under a holder name (a folder, a FIFO, a
// symbolic link to a held file) is never counted, followed or waited for.
TEST_F(NamedSemaphoreTest, ForeignEntriesUnderHolderNamesAreIgnored) {
  NamedSemaphore counter(kName);
  ASSERT_TRUE(counter.Release());
  const std::string own = HolderFiles().at(0);
  const fs::path folder = InRoot("/run/qv");
  fs::create_directory(folder / (kHolderPrefix + "folder"));
  ASSERT_EQ(::mkfifo((folder / (kHolderPrefix + "fifo")).c_str(), 0666), 0);
  fs::create_symlink(folder / own, folder / (kHolderPrefix + "link"));
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(fs::exists(folder / (kHolderPrefix + "fifo")));
}

// Many processes adding counts at the same moment each get their own.
TEST_F(NamedSemaphoreTest, ConcurrentHoldersAreAllCounted) {
  std::vector<std::unique_ptr<LingeringChild>> holders;
  for (int i = 0; i < 8; ++i) holders.push_back(Holder());
  std::set<std::string> answers;
  for (auto& holder : holders) answers.insert(holder->Answer());
  EXPECT_EQ(answers, std::set<std::string>{"holding"});
  EXPECT_EQ(Count(), 8u);
  EXPECT_EQ(HolderFiles().size(), 8u);
  holders.clear();
  EXPECT_EQ(Count(), 0u);
}

}  // namespace

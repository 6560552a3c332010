/*
 * Makes a uniquely named temporary folder for the running test and deletes it on destruction,
 * first restoring the owner's rights so that the removal can get into every folder it may reach.
 */
#include "support/scratch_folder.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace peel::test {
namespace fs = std::filesystem;

namespace {
// "Suite.Name/param" -> "Suite.Name_param": the running test, as a file name.
std::string testTag() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (char& c : tag)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = '_';
    // Capped so that a long parameterised name doesn't push the folder name past the file system's
    // limit.
    return tag.substr(0, 80);
}
} // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / ("peelrun-" + testTag() + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("scratch folder " + pattern + " could not be made: " + std::strerror(errno));
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // A test may have taken its own rights away to see a write refused.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // An entry is visited before the iterator descends into it, so rights added here already apply
    // on the next increment. Symlinks are skipped because changing permissions would follow them
    // out of the folder.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string ScratchFolder::dataHomeVariable() const {
    return "XDG_DATA_HOME='" + (path_ / "data").string() + "'";
}

} // namespace peel::test

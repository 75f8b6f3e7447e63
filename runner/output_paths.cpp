/*
 * Judges output paths by querying the file system, without creating or changing anything there.
 * Two of the checks take a single path; the third compares paths with one another and with the
 * script's file. Comparison goes through Resolved, so different spellings of one place match even
 * where no file exists yet. A check returns false at its first fault with the message in error,
 * and leaves error alone when it passes.
 */
#include "runner/output_paths.h"

#include "runner/file_names.h"
#include "runner/messages.h"
#include "runner/output_file.h"

#include <algorithm>
#include <filesystem>

namespace runner {

namespace {

namespace fs = std::filesystem;

// An empty path, which parent_path() gives for a bare name such as "out.png", counts as the
// current folder. A lookup that fails counts as no folder.
bool IsDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path.empty() ? fs::path(".") : path, ignored);
}

// A path without the separators it may end in ("a/b/" is the folder "a/b").
fs::path WithoutTrailingSlash(const std::string& path) {
    fs::path trimmed = PathOf(path);
    // The second condition stops at a bare root: "/" has no file name and is its own parent, so
    // the loop would never end.
    while (!trimmed.has_filename() && trimmed.has_relative_path())
        trimmed = trimmed.parent_path();
    return trimmed;
}

// Where a path leads, links followed as far as they exist, for telling two outputs apart.
fs::path Resolved(const std::string& path) {
    std::error_code failed;
    fs::path resolved = fs::weakly_canonical(fs::absolute(WithoutTrailingSlash(path)), failed);
    // Without an answer from the file system the path is tidied as text alone, its links not
    // followed.
    if (failed) resolved = fs::absolute(WithoutTrailingSlash(path), failed).lexically_normal();
    // Normalising can leave a separator at the end again ("a/." becomes "a/"), and its empty last
    // element would upset the comparison in Inside.
    return WithoutTrailingSlash(NameOf(resolved));
}

bool SameFile(const std::string& a, const std::string& b) {
    if (Resolved(a) == Resolved(b)) return true;
    std::error_code failed;
    return fs::equivalent(PathOf(a), PathOf(b), failed) && !failed; // hard links to one file
}

// Compares whole elements, not characters: "/a/bc" is not inside "/a/b", while "/a/b/c" is. A path
// equal to the folder counts as inside. Both arguments should come from Resolved.
bool Inside(const fs::path& path, const fs::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

} // namespace

bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
    const fs::path target = PathOf(path);
    if (path.empty() || !target.has_filename() || IsDirectory(target)) {
        error = option + ": not a file name: " + Quoted(path);
        return false;
    }
    if (!IsDirectory(target.parent_path())) {
        error = option + ": no such folder for " + Quoted(path);
        return false;
    }
    std::string why;
    if (!OutputTargetAllowed(target, why)) {
        error = option + " " + Quoted(path) + ": " + why;
        return false;
    }
    return true;
}

bool CheckShotsFolder(const std::string& path, std::string& error) {
    const fs::path folder = WithoutTrailingSlash(path);
    std::error_code ignored;
    // The empty path needs its own test, since IsDirectory would take it for the current folder.
    if (path.empty() || (fs::exists(folder, ignored) && !IsDirectory(folder))) {
        error = "--shots: not a folder: " + Quoted(path);
        return false;
    }
    if (!IsDirectory(folder) && !IsDirectory(folder.lexically_normal().parent_path())) {
        error = "--shots: no such folder for " + Quoted(path);
        return false;
    }
    return true;
}

bool CheckOutputsApart(std::span<const Output> outputs, const std::optional<std::string>& shots,
                       const std::optional<Input>& input, std::string& error) {
    const bool ordinary_input = input && input->identity && input->identity->ordinary;
    if (shots && input && input->path && Inside(Resolved(*input->path), Resolved(*shots))) {
        error = "--shots " + Quoted(*shots) + " holds the key script, " + input->shown;
        return false;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].path) continue;
        const std::string& path = *outputs[i].path;
        const std::string shown = std::string(outputs[i].option) + " " + Quoted(path);
        if (shots && Inside(Resolved(path), Resolved(*shots))) {
            error = shown + " lies in the pictures' folder, --shots " + Quoted(*shots);
            return false;
        }
        // An output that does not exist yet has no identity, so it cannot equal the input's, which
        // ordinary_input has shown to be there.
        if (ordinary_input && IdentityOf(PathOf(path)) == input->identity) {
            error = shown + " is the key script, " + input->shown;
            return false;
        }
        // Looking only at earlier outputs compares each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[j].path && SameFile(*outputs[j].path, path)) {
                error = shown + " is the same file as " + outputs[j].option + " " +
                        Quoted(*outputs[j].path);
                return false;
            }
    }
    return true;
}

} // namespace runner

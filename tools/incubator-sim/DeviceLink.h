#pragma once
#include <stdexcept>
#include <string>

// Something other than a symlink sits where the link should go.
class LinkRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Points the symlink at `linkPath` to `target`, replacing an existing symlink
// (a stale one left by a killed run, say) in one rename. Refuses, with
// LinkRefused, to replace a file, a directory or anything else that is not a
// symlink. Other failures throw std::system_error.
void pointLinkAt(const std::string& linkPath, const std::string& target);

// Removes the link if it still points to `target`; a link that another run
// has taken over since is left alone.
void removeLinkIfOurs(const std::string& linkPath, const std::string& target);

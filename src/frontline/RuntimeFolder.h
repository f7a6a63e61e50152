#pragma once

// Qt wants a private runtime folder named by XDG_RUNTIME_DIR, and warns on standard error at
// every start where it is missing (as root, from cron, in CI). This makes one as Qt expects it
// (owned by the user, mode 0700) and names it, before Qt starts; a set XDG_RUNTIME_DIR stays.
namespace RuntimeFolder {

void ensure();

}  // namespace RuntimeFolder

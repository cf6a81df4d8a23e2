# Writes the header that --version reads: the project's version and, when the
# program is built from a git checkout, the commit it was built from (with
# "-modified" when tracked files differ from it). Run at every build, so the
# revision is never that of the last configure; the header is rewritten only
# when its text changes, so an unchanged revision rebuilds nothing.
# Usage: cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P ProgramVersion.cmake
set(revision "")
# Only the project's own checkout: a source tarball unpacked inside some other
# repository must not take that repository's commit for its own.
if(EXISTS "${SOURCE_DIR}/.git")
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    execute_process(
      COMMAND ${GIT_PROGRAM} -C "${SOURCE_DIR}" describe --always --dirty=-modified --abbrev=12 --exclude=*
      OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed OR NOT revision MATCHES "^[0-9a-f]+(-modified)?$")
      set(revision "")
    endif()
  endif()
endif()
set(full "${VERSION}")
if(revision)
  string(APPEND full " (git ${revision})")
endif()
set(text "// Written by cmake/ProgramVersion.cmake at build time; not kept in git.
#pragma once
namespace zentavo {
// The version of the project, as the package carries it.
inline constexpr char kProjectVersion[] = \"${VERSION}\";
// The commit the programs were built from; empty outside a git checkout.
inline constexpr char kGitRevision[] = \"${revision}\";
// What --version prints after the program's name.
inline constexpr char kProgramVersion[] = \"${full}\";
}  // namespace zentavo
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

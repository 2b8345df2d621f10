# Writes the header that tells veltrano-report which version and commit it
# was built from; run at every build, it rewrites the header only when they
# change, so that the program is relinked only then.
#   SOURCE   the checkout;  OUTPUT  the header;  VERSION  the project's
#   GIT      git, or empty where there is none (a build from a tarball)
set(commit "unknown")
if(GIT AND EXISTS "${SOURCE}/.git")
    execute_process(COMMAND "${GIT}" -C "${SOURCE}" rev-parse HEAD
        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
        ERROR_QUIET)
    if(NOT failed)
        set(commit "${head}")
        execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=no
            OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(changes)
            set(commit "${commit} with uncommitted changes")
        endif()
    endif()
endif()
set(text "// Written at build time by tools/reportversion.cmake.\n#define VELTRANO_REPORT_VERSION \"${VERSION}\"\n#define VELTRANO_REPORT_COMMIT \"${commit}\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()

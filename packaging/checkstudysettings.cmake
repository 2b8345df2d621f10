# Read by cpack before it builds a package. A package goes to participants, so
# it must upload to the study's own server and name the study's own contact
# address, not the defaults that a development build keeps. Test packages say
# so: cpack -D CPACK_VELTRANO_TEST_PACKAGE=ON.
if(NOT CPACK_VELTRANO_TEST_PACKAGE)
    set(problems "")
    if(CPACK_VELTRANO_SERVER_HOST MATCHES "^(localhost|127\\.[0-9.]+)$")
        string(APPEND problems "\n  VELTRANO_SERVER_HOST is '${CPACK_VELTRANO_SERVER_HOST}', "
                               "which no participant's computer can reach")
    endif()
    if(CPACK_VELTRANO_CONTACT_EMAIL STREQUAL "study@example.org")
        string(APPEND problems "\n  VELTRANO_CONTACT_EMAIL is the example address "
                               "'${CPACK_VELTRANO_CONTACT_EMAIL}'")
    endif()
    if(problems)
        message(FATAL_ERROR "Not building a package for participants:${problems}\n"
                            "Configure the study's settings first, for example\n"
                            "  scripts/build -DVELTRANO_SERVER_HOST=study.example.org "
                            "-DVELTRANO_CONTACT_EMAIL=researcher@example.org\n"
                            "(a package only for testing: cpack -D CPACK_VELTRANO_TEST_PACKAGE=ON)")
    endif()
endif()

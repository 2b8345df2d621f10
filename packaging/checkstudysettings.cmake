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
    # Over plain http anything on the way (a proxy, a captive portal) can read
    # the logs and answer with the receipt, after which the program deletes
    # the participant's only copy.
    if(CPACK_VELTRANO_SERVER_SCHEME STREQUAL "http" AND NOT CPACK_VELTRANO_ALLOW_PLAIN_HTTP
       AND NOT CPACK_VELTRANO_SERVER_HOST MATCHES "^(localhost|127\\.[0-9.]+)$")
        string(APPEND problems "\n  VELTRANO_SERVER_SCHEME is http: the logs would travel to "
                               "'${CPACK_VELTRANO_SERVER_HOST}' unencrypted and the receipt could "
                               "be forged on the way; build with https, or accept that risk with "
                               "-DVELTRANO_ALLOW_PLAIN_HTTP=ON")
    endif()
    if(problems)
        message(FATAL_ERROR "Not building a package for participants:${problems}\n"
                            "Configure the study's settings first, for example\n"
                            "  scripts/build -DVELTRANO_SERVER_SCHEME=https "
                            "-DVELTRANO_SERVER_HOST=study.example.org "
                            "-DVELTRANO_CONTACT_EMAIL=researcher@example.org\n"
                            "(a package only for testing: cpack -D CPACK_VELTRANO_TEST_PACKAGE=ON)")
    endif()
endif()

#!/usr/bin/env bash
# The Debian packages kt410 needs, by what they are needed for: the one list
# the set-up script installs from. Sourced by scripts/setup.sh.
# shellcheck disable=SC2034 # the lists are read by the script that sources this one

# Building and running the programs (kt410, kt410r, kt410-admin) on SQLite,
# a PostgreSQL server elsewhere or an ODBC data source.
kt_packages_run=(cmake g++ make qt6-base-dev qt6-base-dev-tools
                 libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc unixodbc-dev zlib1g-dev
                 libpq-dev
                 qt6-translations-l10n fonts-dejavu-core)

# The test suite: a throw-away PostgreSQL server and its ODBC driver, the
# PDF reader of the report tests, the time zones of the client, and the
# validators of the installed menu entry and software-centre listing.
kt_packages_test=(postgresql odbc-postgresql openssl poppler-utils tzdata
                  desktop-file-utils appstream)

# Making the user guide's screenshots (scripts/guide-screenshots.sh): the
# program under a virtual display, driven from the keyboard.
kt_packages_screenshots=(xvfb xauth xdotool imagemagick)

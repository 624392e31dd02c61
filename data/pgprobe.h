#pragma once

#include <QString>

// What libpq tells of a PostgreSQL connection that the Qt driver could not
// open, found without reading its messages (translated, and worded
// differently from one version to the next): one more attempt with the same
// values, followed step by step.
struct PgProbe {
    enum class Outcome {
        Connected,        // the attempt went through after all
        PasswordRequired, // the server asks for a password and none was found
        PasswordRefused,  // the server refused the password given (SQLSTATE 28P01)
        SecureChannel,    // the encrypted channel failed: no TLS, or a certificate not trusted
        Other
    };
    struct Values {
        QString host, database, user, password, sslMode;
        int port = 5432;
        int timeoutSeconds = 10;
    };
    static Outcome attempt(const Values& values);
    // Whether an encrypted channel in sslMode can be set up with the server
    // at all (its certificate accepted as that mode checks it), told without
    // sending the password: the attempt stops before any is asked.
    static bool channelStands(const Values& values, const QString& sslMode);
};

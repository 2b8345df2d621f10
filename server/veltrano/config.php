<?php
// Settings of the upload endpoint. Environment variables win, so a host can
// be configured without editing this file (Apache: SetEnv in the site;
// nginx with PHP-FPM: env[...] in the pool).
//
// VELTRANO_DSN          PDO data source, e.g. "pgsql:host=db;dbname=veltrano"
//                       or "mysql:host=db;dbname=veltrano;charset=utf8mb4".
//                       Default: the SQLite file veltrano-data/uploads.sqlite
//                       in the folder above the web server's document root,
//                       wherever in it the endpoint lies, so that the stored
//                       logs cannot be downloaded. (The endpoint refuses to
//                       store into any file that the web server serves.)
// VELTRANO_DB_USER      user name for PostgreSQL or MySQL
// VELTRANO_DB_PASSWORD  password for PostgreSQL or MySQL
// VELTRANO_MAX_DB_BYTES the most the stored logs may take, in bytes (SQLite:
//                       the database file with its write-ahead log; other
//                       databases: the endpoint's tables). Default 2 GiB.
// VELTRANO_MIN_FREE_BYTES the free space the endpoint leaves on the disk of
//                       the SQLite database (or of VELTRANO_FREE_SPACE_PATH),
//                       in bytes. Default 512 MiB.
// VELTRANO_FREE_SPACE_PATH a folder on the disk whose free space is watched,
//                       for a database server on this machine (its data
//                       folder); default: the SQLite database's folder, and
//                       none for other databases.
//
// At the cap or below the reserve the endpoint stores nothing and answers 503:
// strangers who post junk cannot fill the disk that the study needs.

declare(strict_types=1);

$documentRoot = rtrim((string)($_SERVER['DOCUMENT_ROOT'] ?? ''), '/');

// A whole number of bytes from the environment, or the default; a setting
// that is no such number is a mistake to be seen, not a limit to ignore.
if (!function_exists('byteSetting')) {
    function byteSetting(string $name, int $default): int
    {
        $value = getenv($name);
        if ($value === false || $value === '') {
            return $default;
        }
        if (!preg_match('/^[0-9]{1,18}$/', $value)) {
            throw new RuntimeException("$name must be a number of bytes, not '$value'");
        }
        return (int)$value;
    }
}

return [
    // Without a document root (on the command line) there is no default.
    'dsn' => getenv('VELTRANO_DSN')
        ?: ($documentRoot === '' ? null : 'sqlite:' . dirname($documentRoot) . '/veltrano-data/uploads.sqlite'),
    'user' => getenv('VELTRANO_DB_USER') ?: null,
    'password' => getenv('VELTRANO_DB_PASSWORD') ?: null,
    // A participant's log is a few tens of kilobytes; the longest our
    // stepped tests make (25,000 random mouse events in the test window) is
    // 1.1 MB, 1.7 MB as a form body. Anything near this is not a log.
    'max_bytes' => 4 * 1024 * 1024,
    'max_db_bytes' => byteSetting('VELTRANO_MAX_DB_BYTES', 2 * 1024 * 1024 * 1024),
    'min_free_bytes' => byteSetting('VELTRANO_MIN_FREE_BYTES', 512 * 1024 * 1024),
    'free_space_path' => getenv('VELTRANO_FREE_SPACE_PATH') ?: null,
];

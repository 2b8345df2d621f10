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

declare(strict_types=1);

$documentRoot = rtrim((string)($_SERVER['DOCUMENT_ROOT'] ?? ''), '/');

return [
    // Without a document root (on the command line) there is no default.
    'dsn' => getenv('VELTRANO_DSN')
        ?: ($documentRoot === '' ? null : 'sqlite:' . dirname($documentRoot) . '/veltrano-data/uploads.sqlite'),
    'user' => getenv('VELTRANO_DB_USER') ?: null,
    'password' => getenv('VELTRANO_DB_PASSWORD') ?: null,
    // A study log is a few tens of kilobytes; anything near this is not one.
    'max_bytes' => 5 * 1024 * 1024,
];

<?php
// Settings of the upload endpoint. Environment variables win, so a host can
// be configured without editing this file (Apache: SetEnv in the site or
// .htaccess; nginx with PHP-FPM: env[...] in the pool).
//
// VELTRANO_DSN          PDO data source, e.g. "pgsql:host=db;dbname=veltrano"
//                       or "mysql:host=db;dbname=veltrano;charset=utf8mb4".
//                       Default: an SQLite file beside, not inside, the web
//                       root, so that the stored logs cannot be downloaded.
// VELTRANO_DB_USER      user name for PostgreSQL or MySQL
// VELTRANO_DB_PASSWORD  password for PostgreSQL or MySQL

declare(strict_types=1);

return [
    'dsn' => getenv('VELTRANO_DSN') ?: 'sqlite:' . dirname(__DIR__, 2) . '/veltrano-data/uploads.sqlite',
    'user' => getenv('VELTRANO_DB_USER') ?: null,
    'password' => getenv('VELTRANO_DB_PASSWORD') ?: null,
    // A study log is a few tens of kilobytes; anything near this is not one.
    'max_bytes' => 5 * 1024 * 1024,
];

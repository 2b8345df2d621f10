<?php
// The stored study logs: one row per distinct log, with its time of receipt,
// its size, its SHA-256 and the hash of the withdrawal token it came with.
// Nothing about the sender is kept: the consent form promises anonymity.
// A participant who declines after the upload began has the log deleted with
// that token; the withdrawal leaves only the log's SHA-256 behind for a day,
// so that the same upload arriving late is not stored after all.

declare(strict_types=1);

final class UploadStore
{
    // How long one try waits for another writer's lock, and how many tries
    // one upload gets, with a total that stays well inside the 30 seconds
    // after which the program gives up on an answer. With a write-ahead log a
    // writer holds the lock only for its own insert, so these limits are for
    // a stalled disk, not for busy hours.
    private const BUSY_TIMEOUT_SECONDS = 5;
    private const TRIES = 3;
    private const PATIENCE_SECONDS = 15.0;

    // How long a withdrawn log's hash keeps a late copy of it out: far
    // longer than any upload may take on its way.
    private const WITHDRAWAL_MEMORY_SECONDS = 86400;

    private PDO $db;
    private string $driver;
    private ?string $file = null;

    public function __construct(PDO $db)
    {
        $this->db = $db;
        $this->db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
        $this->db->setAttribute(PDO::ATTR_DEFAULT_FETCH_MODE, PDO::FETCH_ASSOC);
        $this->driver = (string)$this->db->getAttribute(PDO::ATTR_DRIVER_NAME);
        if ($this->driver === 'sqlite') {
            $this->useWriteAheadLog();
        }
        $this->createTableIfMissing();
    }

    // Opens the configured database. An SQLite file inside any of
    // $servedFolders (the folders a web server hands out) is refused: anyone
    // could download every participant's log.
    public static function open(array $config, array $servedFolders = []): self
    {
        $dsn = (string)($config['dsn'] ?? '');
        if ($dsn === '') {
            throw new RuntimeException('no database is configured: set VELTRANO_DSN');
        }
        $options = [];
        $file = self::sqliteFile($dsn);
        if ($file !== null) {
            foreach ($servedFolders as $folder) {
                $served = self::resolvedPath((string)$folder);
                if ($file === $served || str_starts_with($file, rtrim($served, '/') . '/')) {
                    throw new RuntimeException("refusing to store: the database $file lies inside "
                        . "$served, which the web server serves to anyone; set VELTRANO_DSN to a "
                        . 'file outside it');
                }
            }
            $directory = dirname($file);
            if (!is_dir($directory) && !mkdir($directory, 0700, true) && !is_dir($directory)) {
                throw new RuntimeException("cannot create the database directory $directory");
            }
            $options[PDO::ATTR_TIMEOUT] = self::BUSY_TIMEOUT_SECONDS;
        }
        $store = new self(new PDO($dsn, $config['user'] ?? null, $config['password'] ?? null, $options));
        $store->file = $file;
        return $store;
    }

    // Why the store takes no log of $bytes now, or null: at the cap of
    // $maxBytes for the stored logs, or with less than $minFree bytes left on
    // the disk of the database (or of $freeSpacePath).
    public function refusal(int $bytes, int $maxBytes, int $minFree, ?string $freeSpacePath): ?string
    {
        if ($this->size() + $bytes > $maxBytes) {
            return 'the stored logs have reached their cap';
        }
        $path = $freeSpacePath ?? ($this->file !== null ? dirname($this->file) : null);
        if ($path !== null && $minFree > 0) {
            $free = @disk_free_space($path);
            if ($free === false) {
                throw new RuntimeException("cannot tell the free space of $path");
            }
            if ($free - $bytes < $minFree) {
                return 'the disk is down to its reserve';
            }
        }
        return null;
    }

    // The bytes the stored logs take: the SQLite file with its write-ahead
    // log, or the endpoint's tables in a database server.
    public function size(): int
    {
        if ($this->file !== null) {
            clearstatcache();
            $bytes = 0;
            foreach (['', '-wal'] as $suffix) {
                $bytes += is_file($this->file . $suffix) ? (int)filesize($this->file . $suffix) : 0;
            }
            return $bytes;
        }
        switch ($this->driver) {
            case 'sqlite':
                // In memory.
                return 0;
            case 'pgsql':
                $sql = "SELECT pg_total_relation_size('uploads') + pg_total_relation_size('withdrawals')";
                break;
            case 'mysql':
                $sql = "SELECT COALESCE(SUM(data_length + index_length), 0) FROM information_schema.tables
                        WHERE table_schema = DATABASE() AND table_name IN ('uploads', 'withdrawals')";
                break;
            default:
                throw new RuntimeException("unsupported database driver {$this->driver}");
        }
        return (int)$this->db->query($sql)->fetchColumn();
    }

    // Deletes the log with this SHA-256 if it was stored with this token, and
    // keeps the same log from being stored later. Returns "withdrawn", or
    // "refused" when the log is stored with another token (or none).
    public function withdraw(string $sha256, string $token): string
    {
        $tokenHash = hash('sha256', $token);
        $now = time();
        $deadline = microtime(true) + self::PATIENCE_SECONDS;
        for ($try = 1;; ++$try) {
            try {
                $this->begin();
                try {
                    $find = $this->db->prepare('SELECT withdrawal_hash FROM uploads WHERE sha256 = ?');
                    $find->execute([$sha256]);
                    $row = $find->fetch();
                    $find->closeCursor();
                    if ($row !== false && !hash_equals((string)$row['withdrawal_hash'], $tokenHash)) {
                        $this->rollBackAfter(new RuntimeException('withdrawal refused'));
                        return 'refused';
                    }
                    $this->db->prepare('DELETE FROM uploads WHERE sha256 = ?')->execute([$sha256]);
                    $this->db->prepare('DELETE FROM withdrawals WHERE sha256 = ? OR withdrawn_at < ?')
                        ->execute([$sha256, $now - self::WITHDRAWAL_MEMORY_SECONDS]);
                    $this->db->prepare('INSERT INTO withdrawals (sha256, withdrawn_at) VALUES (?, ?)')
                        ->execute([$sha256, $now]);
                    $this->commit();
                    return 'withdrawn';
                } catch (PDOException $e) {
                    $this->rollBackAfter($e);
                    throw $e;
                }
            } catch (PDOException $e) {
                $late = microtime(true) + self::BUSY_TIMEOUT_SECONDS > $deadline;
                if (!$this->isTransient($e) || $try >= self::TRIES || $late) {
                    throw $e;
                }
                usleep(random_int(10_000, 50_000) * $try);
            }
        }
    }

    // Stores the log unless the same text is already stored, with the hash
    // of its withdrawal token (if it came with one). Returns the receipt:
    // size, sha256, received_at (of the first copy), duplicate and withdrawn
    // (the participant withdrew this log: nothing was stored).
    public function store(string $log, ?string $token = null): array
    {
        $receipt = [
            'size' => strlen($log),
            'sha256' => hash('sha256', $log),
            'received_at' => gmdate('Y-m-d\TH:i:s\Z'),
            'duplicate' => false,
            'withdrawn' => false,
            'token_hash' => $token === null ? null : hash('sha256', $token),
        ];
        $deadline = microtime(true) + self::PATIENCE_SECONDS;
        for ($try = 1;; ++$try) {
            try {
                $stored = $this->storeOnce($log, $receipt);
                unset($stored['token_hash']);
                return $stored;
            } catch (PDOException $e) {
                // Another try only if it can wait out its lock in time.
                $late = microtime(true) + self::BUSY_TIMEOUT_SECONDS > $deadline;
                if (!$this->isTransient($e) || $try >= self::TRIES || $late) {
                    throw $e;
                }
                // Apart, so that writers that collided do not collide again.
                usleep(random_int(10_000, 50_000) * $try);
            }
        }
    }

    // Every stored upload, oldest first.
    public function all(): Generator
    {
        $rows = $this->db->query(
            'SELECT id, received_at, size, sha256, logdata FROM uploads ORDER BY id');
        foreach ($rows as $row) {
            if (is_resource($row['logdata'])) {
                $row['logdata'] = stream_get_contents($row['logdata']);
            }
            yield $row;
        }
    }

    private function storeOnce(string $log, array $receipt): array
    {
        $this->begin();
        try {
            // A withdrawal that overtook its upload: the participant said no.
            $withdrawn = $this->db->prepare('SELECT 1 FROM withdrawals WHERE sha256 = ?');
            $withdrawn->execute([$receipt['sha256']]);
            $gone = $withdrawn->fetch() !== false;
            $withdrawn->closeCursor();
            if ($gone) {
                $this->rollBackAfter(new RuntimeException('log withdrawn'));
                $receipt['withdrawn'] = true;
                return $receipt;
            }
            $insert = $this->db->prepare('INSERT INTO uploads
                (received_at, size, sha256, withdrawal_hash, logdata) VALUES (?, ?, ?, ?, ?)');
            $insert->execute([$receipt['received_at'], $receipt['size'], $receipt['sha256'],
                $receipt['token_hash'], $log]);
            $this->commit();
            return $receipt;
        } catch (PDOException $e) {
            $this->rollBackAfter($e);
            // Class 23 is an integrity violation; the only constraint that a
            // well-formed upload can break is the unique hash: a resend.
            if (!str_starts_with((string)$e->getCode(), '23')) {
                throw $e;
            }
        }
        $first = $this->db->prepare('SELECT received_at FROM uploads WHERE sha256 = ?');
        $first->execute([$receipt['sha256']]);
        $row = $first->fetch();
        if ($row === false) {
            throw new RuntimeException('an upload was refused as a duplicate of none');
        }
        $receipt['received_at'] = $row['received_at'];
        $receipt['duplicate'] = true;
        return $receipt;
    }

    private function begin(): void
    {
        if ($this->driver !== 'sqlite') {
            $this->db->beginTransaction();
            return;
        }
        // IMMEDIATE takes SQLite's write lock at the start, where a writer can
        // wait for it; a plain BEGIN takes it at the insert, where a writer
        // that finds another one fails at once. SQLite's own wait sleeps
        // longer and longer, up to 100 ms at a time, and leaves the lock idle
        // meanwhile: asking again every millisecond or two passes it on at
        // once, and many writers at once store faster.
        $until = microtime(true) + self::BUSY_TIMEOUT_SECONDS;
        $this->db->exec('PRAGMA busy_timeout = 10');
        try {
            for (;;) {
                try {
                    $this->db->exec('BEGIN IMMEDIATE');
                    return;
                } catch (PDOException $e) {
                    if (!$this->isTransient($e) || microtime(true) >= $until) {
                        throw $e;
                    }
                    usleep(random_int(500, 2000));
                }
            }
        } finally {
            // A commit under a rollback journal may still have to wait for
            // readers.
            $this->db->exec('PRAGMA busy_timeout = ' . self::BUSY_TIMEOUT_SECONDS * 1000);
        }
    }

    private function commit(): void
    {
        if ($this->driver === 'sqlite') {
            $this->db->exec('COMMIT');
        } else {
            $this->db->commit();
        }
    }

    // Ends the transaction that $cause broke off. A failed commit may have
    // ended it already, so a failure here is only noted: it must not take
    // the place of the cause in the error log.
    private function rollBackAfter(Throwable $cause): void
    {
        try {
            if ($this->driver === 'sqlite') {
                $this->db->exec('ROLLBACK');
            } elseif ($this->db->inTransaction()) {
                $this->db->rollBack();
            }
        } catch (Throwable $e) {
            error_log('veltrano upload: rolling back after "' . $cause->getMessage()
                . '" failed as well: ' . $e->getMessage());
        }
    }

    // Whether another writer was in the way, so that a later try can succeed.
    private function isTransient(PDOException $e): bool
    {
        $state = (string)($e->errorInfo[0] ?? $e->getCode());
        $code = (int)($e->errorInfo[1] ?? 0);
        switch ($this->driver) {
            case 'sqlite':
                // SQLITE_BUSY, SQLITE_LOCKED and their extended codes.
                return in_array($code & 0xff, [5, 6], true);
            case 'pgsql':
                // Serialization failure, deadlock, lock not available.
                return in_array($state, ['40001', '40P01', '55P03'], true);
            case 'mysql':
                // Lock wait timeout, deadlock.
                return in_array($code, [1205, 1213], true);
        }
        return false;
    }

    // Readers (an export) then never hold up an upload, and writers wait for
    // one another only for the moment of an insert. FULL syncs every commit:
    // the program deletes its copy of the log once it has the receipt.
    private function useWriteAheadLog(): void
    {
        $this->db->exec('PRAGMA synchronous = FULL');
        if (strtolower((string)$this->db->query('PRAGMA journal_mode')->fetchColumn()) === 'wal') {
            return;
        }
        try {
            $this->db->exec('PRAGMA journal_mode = WAL');
        } catch (PDOException $e) {
            // Switching needs the database to itself, and write access: the
            // next connection tries again, and an export of a read-only copy
            // reads it as it is.
        }
    }

    // The file an SQLite data source names, as the kernel will find it;
    // nothing for other drivers and for databases in memory.
    private static function sqliteFile(string $dsn): ?string
    {
        if (!str_starts_with($dsn, 'sqlite:')) {
            return null;
        }
        $path = substr($dsn, strlen('sqlite:'));
        if (strncasecmp($path, 'file:', 5) === 0) {
            $path = rawurldecode((string)(parse_url($path, PHP_URL_PATH) ?? ''));
        }
        if ($path === '' || $path === ':memory:') {
            return null;
        }
        return self::resolvedPath($path);
    }

    // The absolute path with symbolic links followed and "." and ".." taken
    // out, also where its last parts do not exist yet.
    private static function resolvedPath(string $path, int $links = 0): string
    {
        if (!str_starts_with($path, '/')) {
            $path = (getcwd() ?: '') . '/' . $path;
        }
        $resolved = '';
        foreach (explode('/', $path) as $part) {
            if ($part === '' || $part === '.') {
                continue;
            }
            if ($part === '..') {
                $resolved = substr($resolved, 0, (int)strrpos($resolved, '/'));
                continue;
            }
            $next = $resolved . '/' . $part;
            if ($links < 40 && is_link($next)) {
                $target = (string)readlink($next);
                $next = self::resolvedPath(
                    str_starts_with($target, '/') ? $target : $resolved . '/' . $target, $links + 1);
            }
            $resolved = $next === '/' ? '' : $next;
        }
        return $resolved === '' ? '/' : $resolved;
    }

    private function createTableIfMissing(): void
    {
        switch ($this->driver) {
            case 'sqlite':
                $uploads = 'CREATE TABLE IF NOT EXISTS uploads (
                    id INTEGER PRIMARY KEY AUTOINCREMENT,
                    received_at TEXT NOT NULL,
                    size INTEGER NOT NULL,
                    sha256 TEXT NOT NULL UNIQUE,
                    withdrawal_hash TEXT,
                    logdata TEXT NOT NULL)';
                $withdrawals = 'CREATE TABLE IF NOT EXISTS withdrawals (
                    sha256 TEXT PRIMARY KEY, withdrawn_at INTEGER NOT NULL)';
                $column = 'TEXT';
                break;
            case 'pgsql':
                $uploads = 'CREATE TABLE IF NOT EXISTS uploads (
                    id BIGSERIAL PRIMARY KEY,
                    received_at VARCHAR(20) NOT NULL,
                    size INTEGER NOT NULL,
                    sha256 CHAR(64) NOT NULL UNIQUE,
                    withdrawal_hash CHAR(64),
                    logdata TEXT NOT NULL)';
                $withdrawals = 'CREATE TABLE IF NOT EXISTS withdrawals (
                    sha256 CHAR(64) PRIMARY KEY, withdrawn_at BIGINT NOT NULL)';
                $column = 'CHAR(64)';
                break;
            case 'mysql':
                // LONGTEXT: MySQL's TEXT ends at 64 KiB, short of a long log.
                $uploads = 'CREATE TABLE IF NOT EXISTS uploads (
                    id BIGINT AUTO_INCREMENT PRIMARY KEY,
                    received_at VARCHAR(20) NOT NULL,
                    size INT NOT NULL,
                    sha256 CHAR(64) NOT NULL UNIQUE,
                    withdrawal_hash CHAR(64),
                    logdata LONGTEXT NOT NULL)
                    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin';
                $withdrawals = 'CREATE TABLE IF NOT EXISTS withdrawals (
                    sha256 CHAR(64) PRIMARY KEY, withdrawn_at BIGINT NOT NULL)';
                $column = 'CHAR(64)';
                break;
            default:
                throw new RuntimeException("unsupported database driver {$this->driver}");
        }
        // Uploads that come at once to a new database all create the tables;
        // PostgreSQL refuses all but the first with a duplicate.
        $this->execUnless($uploads, 'SELECT 1 FROM uploads WHERE 1 = 0');
        $this->execUnless($withdrawals, 'SELECT 1 FROM withdrawals WHERE 1 = 0');
        // A database made before uploads carried a withdrawal token.
        $this->execUnless("ALTER TABLE uploads ADD COLUMN withdrawal_hash $column",
            'SELECT withdrawal_hash FROM uploads WHERE 1 = 0');
    }

    // Runs $sql unless $check succeeds, or succeeds after $sql failed (a
    // concurrent request did the same).
    private function execUnless(string $sql, string $check): void
    {
        if ($this->succeeds($check)) {
            return;
        }
        try {
            $this->db->exec($sql);
        } catch (PDOException $e) {
            if (!$this->succeeds($check)) {
                throw $e;
            }
        }
    }

    private function succeeds(string $query): bool
    {
        try {
            $this->db->query($query)->closeCursor();
            return true;
        } catch (PDOException $e) {
            return false;
        }
    }
}

<?php
// The stored study logs: one row per distinct log, with its time of receipt,
// its size and its SHA-256. Nothing about the sender is kept: the consent form
// promises anonymity.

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

    private PDO $db;
    private string $driver;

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
        return new self(new PDO($dsn, $config['user'] ?? null, $config['password'] ?? null, $options));
    }

    // Stores the log unless the same text is already stored. Returns the
    // receipt: size, sha256, received_at (of the first copy) and duplicate.
    public function store(string $log): array
    {
        $receipt = [
            'size' => strlen($log),
            'sha256' => hash('sha256', $log),
            'received_at' => gmdate('Y-m-d\TH:i:s\Z'),
            'duplicate' => false,
        ];
        $deadline = microtime(true) + self::PATIENCE_SECONDS;
        for ($try = 1;; ++$try) {
            try {
                return $this->storeOnce($log, $receipt);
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
            $insert = $this->db->prepare(
                'INSERT INTO uploads (received_at, size, sha256, logdata) VALUES (?, ?, ?, ?)');
            $insert->execute([$receipt['received_at'], $receipt['size'], $receipt['sha256'], $log]);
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
                $sql = 'CREATE TABLE IF NOT EXISTS uploads (
                    id INTEGER PRIMARY KEY AUTOINCREMENT,
                    received_at TEXT NOT NULL,
                    size INTEGER NOT NULL,
                    sha256 TEXT NOT NULL UNIQUE,
                    logdata TEXT NOT NULL)';
                break;
            case 'pgsql':
                $sql = 'CREATE TABLE IF NOT EXISTS uploads (
                    id BIGSERIAL PRIMARY KEY,
                    received_at VARCHAR(20) NOT NULL,
                    size INTEGER NOT NULL,
                    sha256 CHAR(64) NOT NULL UNIQUE,
                    logdata TEXT NOT NULL)';
                break;
            case 'mysql':
                // LONGTEXT: MySQL's TEXT ends at 64 KiB, short of a long log.
                $sql = 'CREATE TABLE IF NOT EXISTS uploads (
                    id BIGINT AUTO_INCREMENT PRIMARY KEY,
                    received_at VARCHAR(20) NOT NULL,
                    size INT NOT NULL,
                    sha256 CHAR(64) NOT NULL UNIQUE,
                    logdata LONGTEXT NOT NULL)
                    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin';
                break;
            default:
                throw new RuntimeException("unsupported database driver {$this->driver}");
        }
        try {
            $this->db->exec($sql);
        } catch (PDOException $e) {
            // Uploads that come at once to a new database all create the
            // table; PostgreSQL refuses all but the first with a duplicate.
            if (!$this->tableExists()) {
                throw $e;
            }
        }
    }

    private function tableExists(): bool
    {
        try {
            $this->db->query('SELECT 1 FROM uploads WHERE 1 = 0');
            return true;
        } catch (PDOException $e) {
            return false;
        }
    }
}

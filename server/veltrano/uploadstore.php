<?php
// The stored study logs: one row per distinct log, with its time of receipt,
// its size and its SHA-256. Nothing about the sender is kept: the consent form
// promises anonymity.

declare(strict_types=1);

final class UploadStore
{
    private PDO $db;

    public function __construct(PDO $db)
    {
        $this->db = $db;
        $this->db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
        $this->db->setAttribute(PDO::ATTR_DEFAULT_FETCH_MODE, PDO::FETCH_ASSOC);
        $this->createTableIfMissing();
    }

    public static function open(array $config): self
    {
        $dsn = (string)$config['dsn'];
        if (str_starts_with($dsn, 'sqlite:')) {
            $directory = dirname(substr($dsn, strlen('sqlite:')));
            if (!is_dir($directory) && !mkdir($directory, 0700, true) && !is_dir($directory)) {
                throw new RuntimeException("cannot create the database directory $directory");
            }
        }
        $options = [];
        if (str_starts_with($dsn, 'sqlite:')) {
            // Several web server processes may store at once; wait for the
            // lock rather than fail the upload.
            $options[PDO::ATTR_TIMEOUT] = 10;
        }
        return new self(new PDO($dsn, $config['user'] ?? null, $config['password'] ?? null, $options));
    }

    // Stores the log unless the same text is already stored. Returns the
    // receipt: size, sha256, received_at (of the first copy) and duplicate.
    public function store(string $log): array
    {
        $sha256 = hash('sha256', $log);
        $receipt = [
            'size' => strlen($log),
            'sha256' => $sha256,
            'received_at' => gmdate('Y-m-d\TH:i:s\Z'),
            'duplicate' => false,
        ];
        $this->db->beginTransaction();
        try {
            $insert = $this->db->prepare(
                'INSERT INTO uploads (received_at, size, sha256, logdata) VALUES (?, ?, ?, ?)');
            $insert->execute([$receipt['received_at'], $receipt['size'], $sha256, $log]);
            $this->db->commit();
            return $receipt;
        } catch (PDOException $e) {
            $this->db->rollBack();
            // Class 23 is an integrity violation; the only constraint that a
            // well-formed upload can break is the unique hash: a resend.
            if (!str_starts_with((string)$e->getCode(), '23')) {
                throw $e;
            }
        }
        $first = $this->db->prepare('SELECT received_at FROM uploads WHERE sha256 = ?');
        $first->execute([$sha256]);
        $row = $first->fetch();
        if ($row === false) {
            throw new RuntimeException('an upload was refused as a duplicate of none');
        }
        $receipt['received_at'] = $row['received_at'];
        $receipt['duplicate'] = true;
        return $receipt;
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

    private function createTableIfMissing(): void
    {
        $driver = $this->db->getAttribute(PDO::ATTR_DRIVER_NAME);
        switch ($driver) {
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
                throw new RuntimeException("unsupported database driver $driver");
        }
        $this->db->exec($sql);
    }
}

<?php
// The straightforward store that bench_upload compares with, in place of the
// endpoint's uploadstore.php: SQLite as it comes (rollback journal), a plain
// BEGIN, PDO's wait of 10 seconds for a lock, no second try.

declare(strict_types=1);

final class UploadStore
{
    private PDO $db;

    public static function open(array $config, array $servedFolders = []): self
    {
        $store = new self();
        $store->db = new PDO((string)$config['dsn'], null, null, [PDO::ATTR_TIMEOUT => 10]);
        $store->db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
        $store->db->exec('CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT,
            received_at TEXT NOT NULL, size INTEGER NOT NULL, sha256 TEXT NOT NULL UNIQUE,
            logdata TEXT NOT NULL)');
        return $store;
    }

    // The endpoint's guard of the disk, which this comparison leaves out.
    public function refusal(int $bytes, int $maxBytes, int $minFree, ?string $freeSpacePath): ?string
    {
        return null;
    }

    public function store(string $log, ?string $token = null): array
    {
        $receipt = ['size' => strlen($log), 'sha256' => hash('sha256', $log),
            'received_at' => gmdate('Y-m-d\TH:i:s\Z'), 'duplicate' => false, 'withdrawn' => false];
        $this->db->beginTransaction();
        try {
            $this->db->prepare('INSERT INTO uploads (received_at, size, sha256, logdata) VALUES (?, ?, ?, ?)')
                ->execute([$receipt['received_at'], $receipt['size'], $receipt['sha256'], $log]);
            $this->db->commit();
        } catch (PDOException $e) {
            $this->db->rollBack();
            throw $e;
        }
        return $receipt;
    }
}

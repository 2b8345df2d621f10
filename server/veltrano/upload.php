<?php
// Receives one study log per POST, in the form field "logdata", and stores it.
// Every answer is a status and a line or two of plain text: the program reads
// the status, and a participant may read the text.

declare(strict_types=1);

// PHP's own warning pages would reveal paths and hide the status; problems go
// to the server's error log instead, without anything about the sender.
ini_set('display_errors', '0');
ini_set('html_errors', '0');
header_remove('X-Powered-By');

function answer(int $status, string $text, array $headers = []): void
{
    http_response_code($status);
    header('Content-Type: text/plain; charset=utf-8');
    header('Cache-Control: no-store');
    header('X-Content-Type-Options: nosniff');
    foreach ($headers as $line) {
        header($line);
    }
    echo $text, "\n";
    exit;
}

set_error_handler(function (int $severity, string $message, string $file, int $line): bool {
    throw new ErrorException($message, 0, $severity, $file, $line);
});

set_exception_handler(function (Throwable $e): void {
    error_log('veltrano upload: ' . get_class($e) . ': ' . $e->getMessage());
    if (!headers_sent()) {
        answer(500, 'Server error: the upload could not be stored.');
    }
});

register_shutdown_function(function (): void {
    $error = error_get_last();
    $fatal = E_ERROR | E_PARSE | E_CORE_ERROR | E_COMPILE_ERROR | E_USER_ERROR;
    if ($error !== null && ($error['type'] & $fatal) && !headers_sent()) {
        http_response_code(500);
        header('Content-Type: text/plain; charset=utf-8');
        echo "Server error: the upload could not be stored.\n";
    }
});

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    answer(405, 'Only POST is accepted here.', ['Allow: POST']);
}

$config = require __DIR__ . '/config.php';
$limit = (int)$config['max_bytes'];

// Checked before the field: above PHP's own post_max_size the field is
// silently dropped, which must not read as a missing field.
if ((int)($_SERVER['CONTENT_LENGTH'] ?? 0) > $limit) {
    answer(413, "Too large: at most $limit bytes are accepted.");
}

$log = $_POST['logdata'] ?? null;
if (!is_string($log) || $log === '') {
    answer(400, 'Missing: the form field "logdata" must hold the study log.');
}
if (strlen($log) > $limit) {
    answer(413, "Too large: at most $limit bytes are accepted.");
}
if (!preg_match('//u', $log) || str_contains($log, "\0")) {
    answer(400, 'Not text: the field "logdata" must be UTF-8 text.');
}

require __DIR__ . '/uploadstore.php';
$receipt = UploadStore::open($config)->store($log);

answer(200, implode("\n", [
    $receipt['duplicate'] ? 'OK, already stored' : 'OK, stored',
    'bytes: ' . $receipt['size'],
    'sha256: ' . $receipt['sha256'],
    'received: ' . $receipt['received_at'],
]));

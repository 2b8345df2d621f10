<?php
// Receives one study log per POST, in the form field "logdata", with its
// withdrawal token in the field "token", and stores it; or, for a POST of
// "withdraw" (the log's SHA-256) and "token", deletes the log stored with that
// token. Every answer is a status and a line or two of plain text: the
// program reads the status and the receipt, and a participant may read the
// text.

declare(strict_types=1);

// PHP's own warning pages would reveal paths and hide the status; problems go
// to the server's error log instead, without anything about the sender.
// What PHP says while it reads the request (a body above post_max_size) it
// prints before this script runs, unbuffered, and the answer goes out as a
// 200: only the server's settings (server/deploy/) switch the display off in
// time. Where they are missing, the error log says so.
ini_set('display_errors', '0');
ini_set('html_errors', '0');
if (headers_sent()) {
    error_log('veltrano upload: PHP printed a message before this script ran, so the answer '
        . 'cannot carry its status; switch display_errors off for this folder in the '
        . "server's settings");
}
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
    $prefix = 'veltrano upload: ';
    for ($cause = $e; $cause !== null; $cause = $cause->getPrevious()) {
        error_log($prefix . get_class($cause) . ': ' . $cause->getMessage());
        $prefix = 'veltrano upload: caused by ';
    }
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

// Whether the request's body holds more than $limit bytes. Reads at most one
// byte past the limit.
function bodyLongerThan(int $limit): bool
{
    $input = fopen('php://input', 'rb');
    $read = 0;
    while ($read <= $limit) {
        $chunk = fread($input, 65536);
        if ($chunk === false || $chunk === '') {
            break;
        }
        $read += strlen($chunk);
    }
    fclose($input);
    return $read > $limit;
}

// The folders whose files this web server hands out: its document root and,
// where the endpoint is reached through an alias, the folder that the
// address's first part leads to (taken generously: the folder above the
// deepest part that the address and the file path share).
function servedFolders(): array
{
    $folders = [];
    $documentRoot = (string)($_SERVER['DOCUMENT_ROOT'] ?? '');
    if ($documentRoot !== '') {
        $folders[] = $documentRoot;
    }
    $file = explode('/', (string)($_SERVER['SCRIPT_FILENAME'] ?? ''));
    $address = explode('/', (string)($_SERVER['SCRIPT_NAME'] ?? ''));
    if (count($file) > 1 && count($address) > 1) {
        while (count($file) > 1 && count($address) > 1 && end($file) === end($address)) {
            array_pop($file);
            array_pop($address);
        }
        $folders[] = implode('/', $file) === '' ? '/' : implode('/', $file);
    }
    return $folders;
}

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    answer(405, 'Only POST is accepted here.', ['Allow: POST']);
}

$config = require __DIR__ . '/config.php';
$limit = (int)$config['max_bytes'];

// Checked before the field: above PHP's own post_max_size the field is
// silently dropped, which must not read as a missing field. A body sent in
// chunks announces no length and is counted instead.
$announced = (string)($_SERVER['CONTENT_LENGTH'] ?? '');
if ($announced !== '' ? (int)$announced > $limit : bodyLongerThan($limit)) {
    answer(413, "Too large: at most $limit bytes are accepted.");
}

// Whether a text is a study log, or the start of one: the header line
// "Started at hh:mm:ss.zzz", then lines of "<milliseconds> : <event>". A log
// cut short (a program killed while it sent, a disk that filled up) still is
// one, and its last line may stop anywhere.
function isStudyLog(string $log): bool
{
    $lines = explode("\n", $log);
    $last = count($lines) - 1;
    foreach ($lines as $number => $line) {
        if (str_ends_with($line, "\r")) {
            $line = substr($line, 0, -1);
        }
        if ($number === 0) {
            if (!preg_match('/^Started at [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.[0-9]{3}$/', $line)) {
                return false;
            }
        } elseif ($number < $last) {
            if (!preg_match('/^(0|[1-9][0-9]{0,17}) : /', $line)) {
                return false;
            }
        } elseif (!preg_match('/^((0|[1-9][0-9]{0,17})( (:( .*)?)?)?)?$/s', $line)) {
            return false;
        }
    }
    return true;
}

$token = $_POST['token'] ?? null;
if ($token !== null && (!is_string($token) || !preg_match('/^[0-9a-f]{64}$/', $token))) {
    answer(400, 'Bad token: the field "token" must be 64 hexadecimal digits.');
}

require __DIR__ . '/uploadstore.php';

if (array_key_exists('withdraw', $_POST)) {
    $sha256 = $_POST['withdraw'];
    if (!is_string($sha256) || !preg_match('/^[0-9a-f]{64}$/', $sha256) || $token === null) {
        answer(400, 'Missing: a withdrawal names the log\'s SHA-256 in "withdraw" and its '
            . 'token in "token".');
    }
    $store = UploadStore::open($config, servedFolders());
    if ($store->withdraw($sha256, $token) !== 'withdrawn') {
        answer(403, 'Not withdrawn: the log is stored with another token.');
    }
    answer(200, "OK, withdrawn\nwithdrawn: $sha256");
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
if (!isStudyLog($log)) {
    answer(400, 'Not a study log: it must begin with "Started at hh:mm:ss.zzz" and go on in '
        . 'lines of "milliseconds : event".');
}

$store = UploadStore::open($config, servedFolders());
$refusal = $store->refusal(strlen($log), (int)$config['max_db_bytes'],
    (int)$config['min_free_bytes'], $config['free_space_path']);
if ($refusal !== null) {
    error_log("veltrano upload: not storing a log: $refusal");
    answer(503, 'Not stored: the study server takes no logs just now. Please try again later.',
        ['Retry-After: 600']);
}
$receipt = $store->store($log, $token);
if ($receipt['withdrawn']) {
    answer(410, 'Not stored: this log was withdrawn by its participant.');
}

answer(200, implode("\n", [
    $receipt['duplicate'] ? 'OK, already stored' : 'OK, stored',
    'bytes: ' . $receipt['size'],
    'sha256: ' . $receipt['sha256'],
    'received: ' . $receipt['received_at'],
]));

<?php
// A flood against the study server's endpoint while participants upload:
// from one address, clients that send their request slowly and hold a
// connection each, and a stream of posts that are no study logs or as large
// as the endpoint takes; meanwhile genuine uploads, each from an address of
// its own, whose times and answers are measured. Loopback only, bounded in
// time and in connections; it stops by itself.
//
//   php tests/flood.php PORT PATH [key=value ...]
//     seconds=20 slow=200 rate=600 junk=8 genuine=30 attacker=127.0.0.66
//
// Prints one line "genuine: N uploads, S stored, F failed, median M ms,
// p99 P ms, slowest W ms" and one about the flood's answers.

declare(strict_types=1);

[$port, $path] = [(int)($argv[1] ?? 0), (string)($argv[2] ?? '/veltrano/upload.php')];
$settings = ['seconds' => 20, 'slow' => 200, 'rate' => 600, 'junk' => 8, 'genuine' => 30,
    'attacker' => '127.0.0.66'];
foreach (array_slice($argv, 3) as $argument) {
    [$key, $value] = explode('=', $argument, 2);
    $settings[$key] = is_numeric($value) ? (int)$value : $value;
}
if ($port <= 0) {
    fwrite(STDERR, "usage: php tests/flood.php PORT PATH [key=value ...]\n");
    exit(2);
}

function studyLog(int $index): string
{
    $log = sprintf("Started at %02d:%02d:%02d.%03d\n", intdiv($index, 3600000) % 24,
        intdiv($index, 60000) % 60, intdiv($index, 1000) % 60, $index % 1000);
    for ($line = 0; strlen($log) < 20000; ++$line) {
        $log .= (100 * $line) . " : Left Mouse Down at Position: (" . ($index % 2500 - 1250)
            . ", " . ($line * 7 % 2500 - 1250) . ")\n";
    }
    return $log . "999999 : Survey is concluded.\n";
}

function request(string $path, string $body, int $announced = -1): string
{
    $length = $announced >= 0 ? $announced : strlen($body);
    return "POST $path HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Veltrano\r\n"
        . "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: $length\r\n"
        . "Connection: close\r\n\r\n" . $body;
}

function open(int $port, string $from)
{
    $context = stream_context_create(['socket' => ['bindto' => "$from:0"]]);
    $socket = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $error, 5,
        STREAM_CLIENT_CONNECT | STREAM_CLIENT_ASYNC_CONNECT, $context);
    if ($socket !== false) {
        stream_set_blocking($socket, false);
    }
    return $socket;
}

$start = microtime(true);
$end = $start + $settings['seconds'];
$connections = [];
$genuine = [];
$junkStatuses = [];
$slowClosed = 0;

// kind: slow | junk | genuine; out: still to send; in: received.
function add(array &$connections, $socket, string $kind, string $out, int $index = -1): void
{
    if ($socket === false) {
        return;
    }
    $connections[(int)$socket] = ['socket' => $socket, 'kind' => $kind, 'out' => $out,
        'in' => '', 'index' => $index, 'begun' => microtime(true)];
}

$slowBody = 'logdata=' . rawurlencode(studyLog(1));
$slowRequest = request($path, str_repeat($slowBody, 50), 50 * strlen($slowBody));
$junkBodies = ['logdata=' . rawurlencode(str_repeat("hello, no log here\n", 50)),
    'logdata=' . rawurlencode("Started at 10:00:00.000\n1 : ") . str_repeat('a', 4 * 1024 * 1024 - 64)];
$junkSent = 0;
$slowReopen = [];
for ($i = 0; $i < $settings['slow']; ++$i) {
    add($connections, open($port, $settings['attacker']), 'slow', $slowRequest);
}
$nextGenuine = $start + 2;
$genuineEvery = max(0.05, ($settings['seconds'] - 4) / max(1, $settings['genuine']));
$launched = 0;
$lastTick = microtime(true);

while (true) {
    $now = microtime(true);
    $flooding = $now < $end;
    $pendingGenuine = $launched < $settings['genuine'];
    foreach ($connections as $c) {
        $pendingGenuine = $pendingGenuine || $c['kind'] === 'genuine';
    }
    if (!$pendingGenuine && !$flooding) {
        break;
    }
    if ($now > $end + 90) {
        break;
    }
    if ($flooding) {
        $junk = 0;
        foreach ($connections as $c) {
            $junk += $c['kind'] === 'junk' ? 1 : 0;
        }
        for (; $junk < $settings['junk']; ++$junk) {
            add($connections, open($port, $settings['attacker']), 'junk',
                request($path, $junkBodies[$junkSent++ % 2]));
        }
        foreach ($slowReopen as $key => $at) {
            if ($at <= $now) {
                unset($slowReopen[$key]);
                add($connections, open($port, $settings['attacker']), 'slow', $slowRequest);
            }
        }
    }
    if ($launched < $settings['genuine'] && $now >= $nextGenuine) {
        $index = $launched++;
        $log = studyLog(1000 + $index);
        $genuine[$index] = ['sha' => hash('sha256', $log), 'ms' => null, 'stored' => false,
            'status' => 0];
        $from = '127.0.1.' . (1 + $index % 250);
        add($connections, open($port, $from), 'genuine',
            request($path, 'logdata=' . rawurlencode($log) . '&token=' . bin2hex(random_bytes(32))),
            $index);
        $nextGenuine += $genuineEvery;
    }

    // The slow clients send a little every tenth of a second.
    $tick = $now - $lastTick >= 0.1;
    if ($tick) {
        $lastTick = $now;
    }
    $read = $write = [];
    foreach ($connections as $c) {
        $read[] = $c['socket'];
        if ($c['out'] !== '' && ($c['kind'] !== 'slow' || $tick)) {
            $write[] = $c['socket'];
        }
    }
    if ($read === []) {
        usleep(50000);
        continue;
    }
    $except = null;
    if (@stream_select($read, $write, $except, 0, 50000) === false) {
        continue;
    }
    foreach ($write as $socket) {
        $c = &$connections[(int)$socket];
        $chunk = $c['kind'] === 'slow' ? substr($c['out'], 0, intdiv($settings['rate'], 10))
            : substr($c['out'], 0, 65536);
        $written = @fwrite($socket, $chunk);
        if ($written !== false) {
            $c['out'] = substr($c['out'], $written);
        }
        unset($c);
    }
    foreach ($read as $socket) {
        $key = (int)$socket;
        if (!isset($connections[$key])) {
            continue;
        }
        $data = @fread($socket, 65536);
        if ($data !== false && $data !== '') {
            $connections[$key]['in'] .= $data;
        }
        if ($data === false || ($data === '' && feof($socket))) {
            $c = $connections[$key];
            unset($connections[$key]);
            fclose($socket);
            $status = preg_match('#^HTTP/1\.[01] (\d{3})#', $c['in'], $m) ? (int)$m[1] : 0;
            if ($c['kind'] === 'genuine') {
                $g = &$genuine[$c['index']];
                $g['ms'] = (microtime(true) - $c['begun']) * 1000;
                $g['status'] = $status;
                $g['stored'] = $status === 200 && str_contains($c['in'], 'sha256: ' . $g['sha']);
                unset($g);
            } elseif ($c['kind'] === 'junk') {
                $junkStatuses[$status] = ($junkStatuses[$status] ?? 0) + 1;
            } else {
                ++$slowClosed;
                $slowReopen[] = microtime(true) + 1;
            }
        }
    }
    // A genuine upload gets 60 seconds, as the program gives it.
    foreach ($connections as $key => $c) {
        if ($c['kind'] === 'genuine' && microtime(true) - $c['begun'] > 60) {
            fclose($c['socket']);
            unset($connections[$key]);
            $genuine[$c['index']]['ms'] = 60000;
        }
    }
}
foreach ($connections as $c) {
    fclose($c['socket']);
}

$times = [];
$stored = 0;
foreach ($genuine as $g) {
    $times[] = $g['ms'] ?? 60000;
    $stored += $g['stored'] ? 1 : 0;
}
sort($times);
$at = fn(float $share) => $times === [] ? 0 : $times[max(0, (int)ceil($share * count($times)) - 1)];
printf("genuine: %d uploads, %d stored, %d failed, median %.0f ms, p99 %.0f ms, slowest %.0f ms\n",
    count($genuine), $stored, count($genuine) - $stored, $at(0.5), $at(0.99), $at(1.0));
ksort($junkStatuses);
$answers = [];
foreach ($junkStatuses as $status => $count) {
    $answers[] = "$count x $status";
}
printf("flood: %d slow connections at %d bytes/s (%d closed by the server), %d posts (%s)\n",
    $settings['slow'], $settings['rate'], $slowClosed, $junkSent, implode(', ', $answers));

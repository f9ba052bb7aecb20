<?php
// Receives one submitted form: every uploaded file part ("uploaded", "signiture", "sketch", ...) is stored
// under its base name in a new folder of this submission under the user's folder, beside a note of who sent
// it ("submission.txt"), whose name no uploaded file can take. An upload that cannot be stored whole is
// refused (4xx) and nothing of it is kept: the client then keeps the form and sends it again.

// What PHP reported while it read the request, before this script began. PHP takes a request in part
// without failing it: past max_file_uploads it drops the remaining files, past its other limits the rest
// of the body, and all that is left of it is this warning.
$readProblem = error_get_last();

require_once __DIR__ . '/../../lib/common.php';

if ($_SERVER['REQUEST_METHOD'] !== 'POST') {
    header('Allow: POST');
    reply_text(405, 'Method not allowed.');
}

// PHP drops the whole body when it exceeds post_max_size; say so instead of "no file".
function ini_bytes(string $key): int
{
    $v = trim((string)ini_get($key));
    $n = (int)$v;
    switch (strtolower(substr($v, -1))) {
        case 'g': $n *= 1024;
        // no break
        case 'm': $n *= 1024;
        // no break
        case 'k': $n *= 1024;
    }
    return $n;
}
$length = (int)($_SERVER['CONTENT_LENGTH'] ?? 0);
$postMax = ini_bytes('post_max_size');
if ($postMax > 0 && $length > $postMax) {
    reply_text(413, 'The upload is larger than this server accepts.');
}

// Flattens $_FILES, including parts sent under array-style field names, to a list of single files.
function uploaded_parts(): array
{
    $parts = [];
    foreach ($_FILES as $field => $f) {
        $names = (array)$f['name'];
        $full = (array)($f['full_path'] ?? $f['name']);
        $tmps = (array)$f['tmp_name'];
        $errors = (array)$f['error'];
        array_walk_recursive($errors, function ($error, $key) use (&$parts, $field, $names, $full, $tmps) {
            $parts[] = [
                'field' => (string)$field,
                'name' => (string)($full[$key] ?? $names[$key] ?? ''),
                'tmp' => (string)($tmps[$key] ?? ''),
                'error' => (int)$error,
            ];
        });
    }
    return $parts;
}

// A request PHP did not read whole is refused, whatever part of it arrived.
if ($readProblem !== null) {
    $maxFiles = (int)ini_get('max_file_uploads');
    $files = array_filter(uploaded_parts(), fn($p) => $p['error'] !== UPLOAD_ERR_NO_FILE);
    if ($maxFiles > 0 && count($files) >= $maxFiles) {
        reply_text(413, 'The upload holds more files than this server takes at once (at most ' . $maxFiles
            . '); nothing was stored.');
    }
    reply_text(400, 'The server could not read the whole upload; nothing was stored.');
}

$user = query_value('userName');
if ($user === '') {
    reply_text(400, 'No user name given.');
}
$userDir = user_dir();

$parts = array_values(array_filter(uploaded_parts(), fn($p) => $p['error'] !== UPLOAD_ERR_NO_FILE));
if (count($parts) === 0) {
    reply_text(400, 'No file part in the upload.');
}
foreach ($parts as $p) {
    if ($p['error'] === UPLOAD_ERR_INI_SIZE || $p['error'] === UPLOAD_ERR_FORM_SIZE) {
        reply_text(413, 'A file of the upload is larger than this server accepts.');
    }
    if ($p['error'] !== UPLOAD_ERR_OK || !is_uploaded_file($p['tmp'])) {
        reply_text(400, 'A file of the upload did not arrive whole.');
    }
}

// Each submission gets its own folder, so that a form sent again never replaces an earlier one.
$uploads = $userDir . '/uploads';
if (!is_dir($uploads) && !@mkdir($uploads, 0770, true) && !is_dir($uploads)) {
    reply_text(500, 'The server cannot store the upload.');
}
$dir = '';
for ($try = 0; $try < 10 && $dir === ''; $try++) {
    $candidate = $uploads . '/' . gmdate('Ymd-His') . '-' . bin2hex(random_bytes(4));
    if (@mkdir($candidate, 0770)) {
        $dir = $candidate;
    }
}
if ($dir === '') {
    reply_text(500, 'The server cannot store the upload.');
}

const NOTE_NAME = 'submission.txt';

// A free name in the submission folder: two parts with the same base name both stay, and none takes the
// note's name.
function free_name(string $dir, string $base): string
{
    $dot = strrpos($base, '.');
    $stem = ($dot === false || $dot === 0) ? $base : substr($base, 0, $dot);
    $ext = ($dot === false || $dot === 0) ? '' : substr($base, $dot);
    $name = $base;
    for ($n = 2; $name === NOTE_NAME || file_exists($dir . '/' . $name); $n++) {
        $name = $stem . '-' . $n . $ext;
    }
    return $name;
}

// A submission that cannot be stored whole is not kept in part: the client keeps the form and sends it again.
function abandon(string $dir): void
{
    foreach (scandir($dir) ?: [] as $entry) {
        if ($entry !== '.' && $entry !== '..') {
            @unlink($dir . '/' . $entry);
        }
    }
    @rmdir($dir);
    reply_text(500, 'The server cannot store the upload.');
}

// Query values and field names go into the note on one line each; the stored files are listed indented
// under "files:", so that no field name can pass for a line of the sender's identity.
$line = fn(string $v): string => preg_replace('/[\x00-\x1f\x7f]/', '_', $v);
$stored = [];
foreach ($parts as $i => $p) {
    $fallback = safe_base_name($p['field'], 'part' . ($i + 1));
    $name = free_name($dir, safe_base_name($p['name'], $fallback));
    if (!move_uploaded_file($p['tmp'], $dir . '/' . $name)) {
        abandon($dir);
    }
    $stored[] = '  ' . $line($p['field']) . ': ' . $name;
}

$note = "userName: " . $line($user) . "\norgCode: " . $line(query_value('orgCode'))
    . "\naccountId: " . $line(query_value('accountId'))
    . "\nreceived: " . gmdate('Y-m-d\TH:i:s\Z') . "\nfiles:\n" . implode("\n", $stored) . "\n";
// "x": the note is made here or not at all, never written over something else.
$fh = @fopen($dir . '/' . NOTE_NAME, 'x');
if ($fh === false || @fwrite($fh, $note) !== strlen($note) || !@fclose($fh)) {
    abandon($dir);
}

reply_text(201, 'Upload received: ' . count($stored) . ' file(s) stored.');

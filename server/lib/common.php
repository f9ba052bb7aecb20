<?php
// Shared pieces of the reference forms server: where things are stored, which templates a user is
// offered, and the name checks that keep every query value and upload name inside the storage folder.
// Defines functions only; requesting this file directly does nothing.

const TEMPLATE_EXT = '.t';
const MAX_NAME_BYTES = 200;   // stays under the usual 255-byte file name limit after encoding
const MAX_FOLDER_BYTES = 255; // the usual file name limit

// Ends the request with a status and a short text reply.
function reply_text(int $status, string $text): void
{
    http_response_code($status);
    header('Content-Type: text/plain; charset=utf-8');
    header('Cache-Control: no-store');
    echo $text, "\n";
    exit;
}

// Storage folder: $QUORVAN_SERVER_DATA, else server/data. Made on first use, and kept out of reach of a web
// server that would otherwise serve it as static files.
function data_dir(): string
{
    $dir = getenv('QUORVAN_SERVER_DATA');
    if ($dir === false || $dir === '') {
        $dir = $_SERVER['QUORVAN_SERVER_DATA'] ?? '';
    }
    if ($dir === '') {
        $dir = dirname(__DIR__) . '/data';
    }
    $dir = rtrim($dir, '/');
    if ($dir === '') {
        $dir = '/';
    }
    if (!is_dir($dir) && !@mkdir($dir, 0770, true) && !is_dir($dir)) {
        reply_text(500, 'The server cannot create its storage folder.');
    }
    $deny = $dir . '/.htaccess';
    if (!file_exists($deny)) {
        @file_put_contents($deny, "Require all denied\n");
    }
    return $dir;
}

// A query value as text: absent and array-shaped values count as empty.
function query_value(string $key): string
{
    $v = $_GET[$key] ?? '';
    return is_string($v) ? $v : '';
}

// Folder name of a user under users/: organisation code, account id and user name, each with every byte
// outside [A-Za-z0-9._~-] percent-encoded, joined by "," (which the encoding never leaves in a value), and
// a leading "." written as "%2E". So the same user name in two organisations or accounts gets two folders,
// two different identities never share one, and no separator, NUL, control byte, "." or ".." survives.
// Returns '' for no user name; refuses identities too long for a folder name.
function user_folder_name(string $org, string $account, string $user): string
{
    if ($user === '') {
        return '';
    }
    $name = rawurlencode($org) . ',' . rawurlencode($account) . ',' . rawurlencode($user);
    if ($name[0] === '.') {
        $name = '%2E' . substr($name, 1);
    }
    if (strlen($name) > MAX_FOLDER_BYTES) {
        reply_text(400, 'Invalid user: the organisation code, account id and user name are too long.');
    }
    return $name;
}

// The folder of the user of the query (not made here), or '' when the query names no user.
function user_dir(): string
{
    $name = user_folder_name(query_value('orgCode'), query_value('accountId'), query_value('userName'));
    return $name === '' ? '' : data_dir() . '/users/' . $name;
}

// Whether a template name can travel through the comma-separated list and come back as a plain file name
// in the client's templates folder.
function is_offerable_name(string $name): bool
{
    if ($name === '' || $name === '.' || $name === '..' || strlen($name) > MAX_NAME_BYTES) {
        return false;
    }
    if (strpbrk($name, "/\\:,") !== false || preg_match('/[\x00-\x1f\x7f]/', $name)) {
        return false;
    }
    return trim($name, " \t\r\n\v\f") === $name;
}

// Template folders, in order of precedence: the user's own, then the shared one.
function template_dirs(): array
{
    $dirs = [];
    $user = user_dir();
    if ($user !== '') {
        $dirs[] = $user . '/templates';
    }
    $dirs[] = dirname(__DIR__) . '/templates';
    return $dirs;
}

// Templates offered to the user of the query: name (without extension) => file path.
function offered_templates(): array
{
    $offered = [];
    foreach (template_dirs() as $dir) {
        if (!is_dir($dir)) {
            continue;
        }
        foreach (scandir($dir) ?: [] as $entry) {
            if (substr($entry, -strlen(TEMPLATE_EXT)) !== TEMPLATE_EXT) {
                continue;
            }
            $name = substr($entry, 0, -strlen(TEMPLATE_EXT));
            $path = $dir . '/' . $entry;
            if (!is_offerable_name($name) || isset($offered[$name]) || !is_file($path) || !is_readable($path)) {
                continue;
            }
            $offered[$name] = $path;
        }
    }
    ksort($offered, SORT_STRING);
    return $offered;
}

// Base name of a client-side path, which may be a Windows or a POSIX path. Control bytes become "_", and so
// does a leading "." (no hidden or server control files such as ".htaccess"); what is left empty is
// replaced by the fallback.
function safe_base_name(string $path, string $fallback): string
{
    $parts = preg_split('#[/\\\\]#', $path);
    $base = (string)end($parts);
    $base = preg_replace('/[\x00-\x1f\x7f]/', '_', $base);
    if (strlen($base) > MAX_NAME_BYTES) {
        // Keep the extension, which tells what the file is.
        $dot = strrpos($base, '.');
        $ext = ($dot !== false && strlen($base) - $dot <= 16) ? substr($base, $dot) : '';
        $base = substr($base, 0, MAX_NAME_BYTES - strlen($ext)) . $ext;
    }
    if ($base === '' || $base === '.' || $base === '..') {
        return $fallback;
    }
    if ($base[0] === '.') {
        $base = '_' . substr($base, 1);
    }
    return $base;
}

<?php
// Sends one template offered to the user of the query, in pieces and without a length, so that an HTTP/1.1
// server sends it chunked; 404 when that user is offered no template of that name.
require_once __DIR__ . '/../../lib/common.php';

const PIECE = 8192;

if ($_SERVER['REQUEST_METHOD'] !== 'GET') {
    header('Allow: GET');
    reply_text(405, 'Method not allowed.');
}
$name = query_value('templateName');
if (!is_offerable_name($name)) {
    reply_text(400, 'Invalid template name.');
}
$offered = offered_templates();
if (!isset($offered[$name])) {
    reply_text(404, 'No such template.');
}
$in = @fopen($offered[$name], 'rb');
if ($in === false) {
    reply_text(404, 'No such template.');
}

while (ob_get_level() > 0) {
    ob_end_flush();
}
header('Content-Type: application/xml');
header('Cache-Control: no-store');
// PHP's built-in server never chunks by itself; there the script frames the pieces. Other servers chunk a
// reply that has no length on their own.
$frame = PHP_SAPI === 'cli-server' && ($_SERVER['SERVER_PROTOCOL'] ?? '') === 'HTTP/1.1';
if ($frame) {
    header('Transfer-Encoding: chunked');
}
while (!feof($in)) {
    $piece = fread($in, PIECE);
    if ($piece === false || $piece === '') {
        break;
    }
    echo $frame ? dechex(strlen($piece)) . "\r\n" . $piece . "\r\n" : $piece;
    flush();
}
$complete = feof($in);
fclose($in);
// A read that failed part way leaves the reply without its closing chunk, so it shows as cut off.
if ($frame && $complete) {
    echo "0\r\n\r\n";
}

<?xml version="1.0"?>
<resource><object class="wxFrame" name="Form_frame"/></resource>

<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE resource [
  <!ENTITY sub "subclass">
  <!ENTITY a "&sub;&sub;&sub;&sub;&sub;&sub;&sub;&sub;&sub;&sub;">
  <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
]>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>&b;</title>
  </object>
</resource>

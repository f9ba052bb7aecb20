<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <object_ref ref="P0"/>
  </object>
  <object class="wxPanel" name="P0"><object_ref ref="P1"/><object_ref ref="P1"/></object>
  <object class="wxPanel" name="P1"><object_ref ref="P2"/><object_ref ref="P2"/></object>
  <object class="wxPanel" name="P2"><object_ref ref="P3"/><object_ref ref="P3"/></object>
  <object class="wxPanel" name="P3"><object_ref ref="P4"/><object_ref ref="P4"/></object>
  <object class="wxPanel" name="P4"><object_ref ref="P5"/><object_ref ref="P5"/></object>
  <object class="wxPanel" name="P5"><object_ref ref="P6"/><object_ref ref="P6"/></object>
  <object class="wxPanel" name="P6"><object_ref ref="P7"/><object_ref ref="P7"/></object>
  <object class="wxPanel" name="P7"><object_ref ref="P8"/><object_ref ref="P8"/></object>
  <object class="wxPanel" name="P8"><object_ref ref="P9"/><object_ref ref="P9"/></object>
  <object class="wxPanel" name="P9"><object_ref ref="P10"/><object_ref ref="P10"/></object>
  <object class="wxPanel" name="P10"><object_ref ref="P11"/><object_ref ref="P11"/></object>
  <object class="wxPanel" name="P11"><object_ref ref="P12"/><object_ref ref="P12"/></object>
  <object class="wxPanel" name="P12"/>
</resource>
